// Test helpers for the interface art: the inventory's table, the real art baked once per test
// program by the gui stage alone, and the frames of a baked sheet as its plist lists them.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/bake/image/image.h"

namespace gui_art {

// One row of the "Drawn here" table of assets/gui/INVENTORY.md.
struct InventoryRow {
  std::string name;
  std::string sheet;  // "Shared/GUI/gui0", or "file" for a picture of its own
  int width = 0;
  int height = 0;
};

struct SheetFrame {
  int x = 0, y = 0, width = 0, height = 0;  // trimmed rectangle in the texture
  bool rotated = false;
  int sourceWidth = 0, sourceHeight = 0;
};

const std::filesystem::path& assetsDir();
std::vector<InventoryRow> readInventory();

// The out dir of one bake of assets/gui (empty path when the bake reported errors, which the
// first caller records as a test failure).
const std::filesystem::path& bakedGui();

// Frames of `sheet` ("Shared/GUI/gui0") in the baked tree, by name.
std::map<std::string, SheetFrame> readSheet(const std::string& sheet);

// The frame's pixels cut out of the sheet's texture (unrotated frames only).
bake::Image cutFrame(const bake::Image& texture, const SheetFrame& frame);

// Width and height from a baseline JPEG's frame header; {0, 0} when there is none.
std::pair<int, int> jpegSize(const std::string& bytes);

}  // namespace gui_art
