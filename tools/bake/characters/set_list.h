// The carousel's sets, assets/sets/sets.txt (format in assets/README.md): one "set" line per
// set, then its cards: "character NAME" takes the card from that character's recipe,
// "decor NAME" is a picture rendered from assets/sets/NAME.clay.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace characters {

struct SetCard {
  std::string character;  // a recipe's name, or "" for a decoration
  std::string decor;      // decoration: the .clay file's stem
  float x = 0, y = 0;
  int layer = 1;
  float paralax = 1.0f;
  float imgScale = 0.5f;
  int size = 256;  // decoration picture size in pixels
  float yaw = 0;
};

struct SetEntry {
  std::string name;  // localisation key of the title
  std::string color = "1e8d8f", startColor = "1e8d8f", endColor = "5ce5e5";
  float nameX = 0, nameY = 470, groupBottomY = -460;
  int setId = 0;
  bool current = false;
  std::vector<SetCard> cards;
};

struct SetList {
  std::vector<SetEntry> sets;
};

// Throws bake::BakeError "file:line: what is wrong".
SetList readSetList(const std::filesystem::path& file);

// Frame names of a decoration card.
std::string decorFrame(const std::string& decor);
std::string decorBlurredFrame(const std::string& decor);

}  // namespace characters
