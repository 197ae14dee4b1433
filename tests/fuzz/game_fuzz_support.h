// What the fuzzers of the game's scenes share: an invariant that stops the run as a sanitizer
// report would, the screen metrics a scene lays itself out by, frames of a fixture atlas, a
// folder of their own on the search paths, and a quiet standard output.
#pragma once

#include <initializer_list>
#include <string>

namespace fuzz_support {

inline void check(bool condition) {
  if (!condition) __builtin_trap();
}

// A 1480 x 720 screen; the texture scale is twice the layout scale, as at launch.
void setScreen(int figureAreaWidth, float layoutScale);

// Adds each name as a square frame of one shared fixture texture, the first `size` pixels on a
// side and each next one `growth` larger (frames of different sizes show size mix-ups).
void addFixtureFrames(std::initializer_list<const char*> names, float size, float growth = 0);

// A new folder under /tmp, made the only search path; returns its path.
std::string useFreshSearchFolder(const char* prefix);

// The readers' diagnostics would drown the fuzzer's own output.
void silenceStandardOutput(const char* who);

}  // namespace fuzz_support
