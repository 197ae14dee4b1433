// The list of hands to bake (assets/hands/hands.txt) and where each lands in the runtime
// tree. The list's format, one demonstration a line:
//
//   # comment
//   NAME SECONDS        e.g. "BALL 2.0": the clip of movement NAME, SECONDS long
//
// Files: "Shared/GUI/Hands/hands_NAME.c3b" for every name; H1 also as "Shared/GUI/hands_H1.c3b"
// (the clip of hands without a model) and EMPTY also as "Shared/GUI/Hands/hands_EMPTY.c3t"
// (the text form the game asks for by that name).
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace hands {

struct CatalogEntry {
  std::string name;
  float seconds = 2;
};

class CatalogError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws CatalogError "FILE:LINE: reason" for a line it cannot use: an unknown movement, a
// length outside 0.5 .. 10 s, a repeated name, extra words. The list must name H1 and EMPTY.
std::vector<CatalogEntry> parseCatalog(const std::string& text, const std::string& fileName);

std::vector<std::string> outputPaths(const std::string& name);
bool isTextModel(const std::string& path);  // ".c3t"

}  // namespace hands
