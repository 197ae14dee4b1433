/*
 * Builds a SetList from the split words of a set file, line by line. Options after the second word
 * are put in a map first; the num, pair and str helpers then take them out as a set or card is
 * filled in, so whatever is left at the end is an unknown setting. A card joins the last set read,
 * which makes the order of lines matter. The first bad line ends the read with a BakeError that
 * carries its position.
 */
#include "tools/bake/characters/set_list.h"

#include <cstdlib>
#include <map>

#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/source_lines.h"

namespace characters {

std::string decorFrame(const std::string& decor) {
  return "Decor_" + decor + ".png";
}
std::string decorBlurredFrame(const std::string& decor) {
  return "Decor_" + decor + "_b.png";
}

SetList readSetList(const std::filesystem::path& file) {
  std::vector<bake::SourceWords> lines;
  try {
    lines = bake::readRecipeWords(file);
  } catch (const std::exception&) {
    throw bake::BakeError(file.string() + ": cannot be read");
  }
  SetList list;
  for (const bake::SourceWords& line : lines) {
    auto fail = [&](const std::string& what) { throw bake::BakeError(line.where + ": " + what); };
    const std::vector<std::string>& w = line.words;
    std::map<std::string, std::string> o;
    bool current = false;
    // Words 0 and 1 are the statement and its name, so options start at 2. A key given twice keeps
    // its last value.
    for (size_t i = 2; i < w.size(); ++i) {
      auto eq = w[i].find('=');
      if (w[i] == "current") {
        current = true;
        continue;
      }
      if (eq == std::string::npos) fail("unknown word '" + w[i] + "'");
      o[w[i].substr(0, eq)] = w[i].substr(eq + 1);
    }
    auto num = [&](const std::string& key, float fallback) {
      auto it = o.find(key);
      if (it == o.end()) return fallback;
      char* end = nullptr;
      float v = std::strtof(it->second.c_str(), &end);
      // The whole value must parse: "2x" fails on the x left over. An empty value needs its own
      // test, because strtof then stops at the terminator and *end is 0 as well.
      if (it->second.empty() || *end) fail(key + " needs a number");
      o.erase(it);
      return v;
    };
    auto pair = [&](const std::string& key, float& a, float& b) {
      auto it = o.find(key);
      if (it == o.end()) return;
      if (std::sscanf(it->second.c_str(), "%f,%f", &a, &b) != 2) fail(key + " needs x,y");
      o.erase(it);
    };
    auto str = [&](const std::string& key, std::string& into) {
      auto it = o.find(key);
      if (it == o.end()) return;
      into = it->second;
      o.erase(it);
    };
    if (w.size() < 2) fail(w[0] + " needs a name");
    if (w[0] == "set") {
      SetEntry set;
      set.name = w[1];
      set.current = current;
      str("color", set.color);
      str("start", set.startColor);
      str("end", set.endColor);
      pair("title", set.nameX, set.nameY);
      set.groupBottomY = num("bottom", set.groupBottomY);
      set.setId = int(num("id", 0));
      list.sets.push_back(set);
    } else if (w[0] == "character" || w[0] == "decor") {
      if (list.sets.empty()) fail("a card needs a set line before it");
      SetCard card;
      (w[0] == "character" ? card.character : card.decor) = w[1];
      pair("at", card.x, card.y);
      card.layer = int(num("layer", 1));
      card.paralax = num("paralax", 1.0f);
      card.imgScale = num("imgScale", 0.5f);
      card.size = int(num("size", 256));
      card.yaw = num("yaw", 0);
      if (card.imgScale <= 0) fail("imgScale must be above 0");
      // int() has already cut off fractions here: size=16.9 counts as 16 and passes, size=15.9
      // becomes 15 and fails.
      if (card.size < 16 || card.size > 1024) fail("size must be 16 to 1024");
      if (card.character.size() && !list.sets.back().current)
        fail("characters belong to a set of this game (current)");
      list.sets.back().cards.push_back(card);
    } else {
      fail("unknown statement '" + w[0] + "'");
    }
    // A setting that belongs to the other statement ends up here too, such as layer=2 on a set
    // line.
    if (!o.empty()) fail("unknown setting '" + o.begin()->first + "'");
  }
  return list;
}

}  // namespace characters
