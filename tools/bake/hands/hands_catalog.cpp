/*
 * Reads the list of clips to bake, one name and length per line, and maps a clip's name to its
 * output paths. parseCatalog stops at the first bad line with a CatalogError that carries the file
 * name and line number.
 */
#include "tools/bake/hands/hands_catalog.h"

#include <cstdlib>
#include <sstream>

#include "tools/bake/hands/demonstration.h"

namespace hands {

std::vector<CatalogEntry> parseCatalog(const std::string& text, const std::string& fileName) {
  std::vector<CatalogEntry> entries;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    throw CatalogError(fileName + ":" + std::to_string(number) + ": " + why);
  };
  while (std::getline(lines, line)) {
    ++number;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string name, seconds, extra;
    if (!(words >> name)) continue;
    if (!(words >> seconds)) fail("\"" + name + "\" needs a length in seconds");
    if (words >> extra) fail("unexpected \"" + extra + "\" after the length");
    if (!findDemonstration(name)) fail("no movement is called \"" + name + "\"");
    char* end = nullptr;
    const double value = std::strtod(seconds.c_str(), &end);
    // "2s" fails because strtod stops at the s. The range is written as a negated test so that
    // NaN, which compares false, is refused too.
    if (*end != '\0' || !(value >= 0.5 && value <= 10))
      fail("length \"" + seconds + "\" is not a number of seconds from 0.5 to 10");
    for (const CatalogEntry& e : entries)
      if (e.name == name) fail("\"" + name + "\" is listed twice");
    entries.push_back({name, static_cast<float>(value)});
  }
  // Checked after the whole list is read, so these two may stand on any line.
  for (const char* required : {"H1", "EMPTY"}) {
    bool found = false;
    for (const CatalogEntry& e : entries)
      found = found || e.name == required;
    if (!found)
      throw CatalogError(fileName + ": the list must name " + required +
                         " (the game loads it by name)");
  }
  return entries;
}

std::vector<std::string> outputPaths(const std::string& name) {
  // Each name gets a .c3b in Hands; H1 and EMPTY get a second path, so EMPTY is listed both as
  // binary and as text.
  std::vector<std::string> paths{"Shared/GUI/Hands/hands_" + name + ".c3b"};
  if (name == "H1") paths.push_back("Shared/GUI/hands_H1.c3b");
  if (name == "EMPTY") paths.push_back("Shared/GUI/Hands/hands_EMPTY.c3t");
  return paths;
}

bool isTextModel(const std::string& path) {
  return path.size() >= 4 && path.compare(path.size() - 4, 4, ".c3t") == 0;
}

}  // namespace hands
