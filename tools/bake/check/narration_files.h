// What a narration expression of the lesson files can play: items joined by '+', alternatives
// by ',', names by '-', every piece in enclosing marks; a piece of 3 characters or fewer is
// dropped. The game draws one alternative at random, so a check must cover all of them.
#pragma once

#include <string>
#include <vector>

namespace bake {

struct NarrationName {
  std::string name;     // file name without language folder and extension
  bool single = false;  // reached as an item's only name (a voice line plays its .wav)
};

// Every name any draw of the expression can reach, in expression order, repeats kept.
std::vector<NarrationName> narrationNames(const std::string& expression);

}  // namespace bake
