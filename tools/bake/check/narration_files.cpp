#include "tools/bake/check/narration_files.h"

namespace bake {

namespace {

// Cut at every separator, drop short pieces, strip each piece's enclosing marks.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (true) {
    size_t end = text.find(separator, start);
    std::string piece = text.substr(start, end == std::string::npos ? end : end - start);
    if (piece.size() > 3) pieces.push_back(piece.substr(1, piece.size() - 2));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return pieces;
}

}  // namespace

std::vector<NarrationName> narrationNames(const std::string& expression) {
  std::vector<NarrationName> names;
  for (const std::string& item : split(expression, '+')) {
    std::vector<std::string> choices = split(item, ',');
    // With fewer than two alternatives the item's inside is taken as it stands.
    if (choices.size() < 2) choices = {item};
    for (const std::string& choice : choices) {
      std::vector<std::string> parts = split(choice, '-');
      if (parts.size() < 2) {
        names.push_back({choice, true});
        continue;
      }
      for (const std::string& part : parts)
        names.push_back({part, false});
    }
  }
  return names;
}

}  // namespace bake
