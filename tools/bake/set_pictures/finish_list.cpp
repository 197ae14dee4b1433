/*
 * Turns finish.txt into a checked list of entries, one per line and in file order. Each line is
 * split into words, its fixed words are stored first, then its key=value settings, and the
 * finished entry is checked before it is added. The first fault throws a BakeError, so a caller
 * gets a complete list or none.
 */
#include "tools/bake/set_pictures/finish_list.h"

#include <cctype>
#include <cstdlib>
#include <set>

#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/source_lines.h"

namespace sets {

std::vector<FinishEntry> readFinishList(const std::filesystem::path& file) {
  std::vector<bake::SourceWords> lines;
  try {
    lines = bake::readRecipeWords(file);
  } catch (const std::exception&) {
    throw bake::BakeError(file.string() + ": cannot be read");
  }
  std::vector<FinishEntry> entries;
  std::set<std::string> images;
  for (const bake::SourceWords& line : lines) {
    auto fail = [&](const std::string& what) { throw bake::BakeError(line.where + ": " + what); };
    const std::vector<std::string>& w = line.words;
    if (w[0] != "finish") fail("unknown statement '" + w[0] + "'");
    if (w.size() < 3) fail("finish needs an image and a figure");
    FinishEntry entry;
    entry.image = w[1];
    entry.figure = w[2];
    entry.line = line.number;
    for (size_t i = 3; i < w.size(); ++i) {
      // A word without = becomes a key with an empty value, which both settings refuse. If a
      // setting is repeated, the last one counts.
      auto eq = w[i].find('=');
      std::string key = w[i].substr(0, eq),
                  value = eq == std::string::npos ? "" : w[i].substr(eq + 1);
      if (key == "set" && !value.empty()) {
        entry.set = value;
      } else if (key == "yaw") {
        char* end = nullptr;
        entry.yaw = std::strtof(value.c_str(), &end);
        // strtof stops at the first character it cannot use, so yaw=30deg leaves end at the d and
        // is refused.
        if (value.empty() || *end) fail("yaw needs a number");
      } else {
        fail("unknown setting '" + w[i] + "'");
      }
    }
    if (entry.set.empty()) fail("finish needs set=SET");
    // The image name becomes a file name of the game.
    for (char c : entry.image)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
        fail("image name '" + entry.image + "' may hold only letters, digits and _");
    // Two rows with one image name would produce the same output file.
    if (!images.insert(entry.image).second) fail("image " + entry.image + " is listed twice");
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace sets
