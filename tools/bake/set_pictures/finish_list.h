// The final scene's promoted characters, assets/sets/finish.txt: one line each,
//
//   finish IMAGE FIGURE set=SET [yaw=DEGREES]
//
// IMAGE names the picture Shared/Finish/IMAGE.jpg, FIGURE is sets/FIGURE.clay or, when no such
// file exists, a character of this game (its finished figure), SET the set the row promotes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sets {

struct FinishEntry {
  std::string image;
  std::string figure;
  std::string set;
  float yaw = 0;
  int line = 0;
};

// Throws bake::BakeError "file:line: what is wrong".
std::vector<FinishEntry> readFinishList(const std::filesystem::path& file);

}  // namespace sets
