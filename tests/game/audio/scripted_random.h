// Scripted draws for the narration's random choice, handed to the code under test as its
// random source: each call returns the next value, and the test can see how many were taken.
#pragma once

#include <cstddef>
#include <vector>

class ScriptedRandom {
 public:
  static void script(std::vector<int> values) {
    draws() = std::move(values);
    next() = 0;
  }
  // Past the end of the script: 0, still counted, so an extra draw shows in taken().
  static int draw() {
    const size_t at = next()++;
    return at < draws().size() ? draws()[at] : 0;
  }
  static size_t taken() { return next(); }

 private:
  static std::vector<int>& draws() {
    static std::vector<int> values;
    return values;
  }
  static size_t& next() {
    static size_t at = 0;
    return at;
  }
};
