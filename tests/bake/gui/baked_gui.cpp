/*
 * Gives the interface-art tests their two sides of a comparison: what the inventory promises and
 * what the build's baked tree holds. readInventory parses the Markdown table, while readSheet
 * turns a plist under bakedGui into frame rectangles that cutFrame can apply to the loaded
 * texture. Problems with the table or the baked directory are recorded as test failures, but an
 * unreadable plist simply yields no frames.
 */
#include "baked_gui.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include <pugixml.hpp>

namespace gui_art {

namespace fs = std::filesystem;

const fs::path& assetsDir() {
  // Initialised on the first call, so constants at namespace scope in other test files can use it
  // whatever the initialisation order.
  static const fs::path dir = GLEBNIK_ASSETS_DIR;
  return dir;
}

std::vector<InventoryRow> readInventory() {
  std::ifstream in(assetsDir() / "gui/INVENTORY.md");
  std::vector<InventoryRow> rows;
  std::string line;
  bool inTable = false;
  const std::regex size(R"((\d+) x (\d+))");
  while (std::getline(in, line)) {
    if (line.starts_with("## ")) inTable = line == "## Drawn here";
    if (!inTable || !line.starts_with("| ") || line.starts_with("| name") ||
        line.starts_with("|---"))
      continue;
    std::vector<std::string> cells;
    // Dropping the leading bar makes the name cell 0, the sheet cell 1 and the size, such as "84 x
    // 84", cell 4.
    std::stringstream cellsIn(line.substr(1));
    for (std::string cell; std::getline(cellsIn, cell, '|');) {
      // In a cell of spaces only, the search finds nothing and this erases everything; the next
      // line then does nothing.
      cell.erase(0, cell.find_first_not_of(' '));
      cell.erase(cell.find_last_not_of(' ') + 1);
      cells.push_back(cell);
    }
    std::smatch m;
    if (cells.size() < 5 || !std::regex_match(cells[4], m, size)) {
      ADD_FAILURE() << "inventory row without a size: " << line;
      continue;
    }
    rows.push_back({cells[0], cells[1], std::stoi(m[1]), std::stoi(m[2])});
  }
  return rows;
}

// The build's own bake: every test process reads it instead of baking the interface again.
const fs::path& bakedGui() {
  static const fs::path out = [] {
    fs::path baked = GLEBNIK_BAKED_ASSETS;
    if (!fs::is_directory(baked / "Shared")) ADD_FAILURE() << "no baked interface in " << baked;
    return baked;
  }();
  return out;
}

std::map<std::string, SheetFrame> readSheet(const std::string& sheet) {
  std::map<std::string, SheetFrame> frames;
  pugi::xml_document doc;
  if (!doc.load_file((bakedGui() / (sheet + ".plist")).c_str())) return frames;
  pugi::xml_node framesDict;
  // Plist dictionaries are flat lists in which each key is followed by its value as a sibling.
  for (pugi::xml_node key : doc.child("plist").child("dict").children("key"))
    if (std::string(key.text().get()) == "frames") framesDict = key.next_sibling("dict");
  for (pugi::xml_node key : framesDict.children("key")) {
    SheetFrame frame;
    pugi::xml_node dict = key.next_sibling("dict");
    for (pugi::xml_node field : dict.children("key")) {
      std::string name = field.text().get();
      pugi::xml_node value = field.next_sibling();
      if (name == "frame")
        std::sscanf(value.text().get(), "{{%d,%d},{%d,%d}}", &frame.x, &frame.y, &frame.width,
                    &frame.height);
      else if (name == "sourceSize")
        std::sscanf(value.text().get(), "{%d,%d}", &frame.sourceWidth, &frame.sourceHeight);
      else if (name == "rotated")
        frame.rotated = std::string(value.name()) == "true";
    }
    frames[key.text().get()] = frame;
  }
  return frames;
}

bake::Image cutFrame(const bake::Image& texture, const SheetFrame& frame) {
  bake::Image cut(frame.width, frame.height);
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x)
      for (int c = 0; c < 4; ++c)
        cut.at(x, y)[c] = texture.at(frame.x + x, frame.y + y)[c];
  return cut;
}

std::pair<int, int> jpegSize(const std::string& bytes) {
  // Starts after the two-byte start marker. The bound keeps the farthest read, i + 8, inside the
  // data.
  for (size_t i = 2; i + 9 < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) != 0xFF) return {0, 0};
    unsigned char marker = static_cast<unsigned char>(bytes[i + 1]);
    auto word = [&](size_t at) {
      return (static_cast<unsigned char>(bytes[at]) << 8) |
             static_cast<unsigned char>(bytes[at + 1]);
    };
    if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) return {word(i + 7), word(i + 5)};
    // A segment's length counts its own two bytes but not the marker: length 16 at offset 2 leads
    // to offset 20.
    i += 2 + word(i + 2);
  }
  return {0, 0};
}

}  // namespace gui_art
