// The interface art list, assets/gui/gui.list: which SVG becomes which atlas frame or file at
// which pixel size. One entry a line, '#' starts a comment:
//
//   sheet NAME PATH            an atlas written as PATH.plist + PATH.png
//   frame SHEET NAME W H SVG   a frame of sheet SHEET (declared earlier)
//   file PATH W H SVG          a picture of its own (.png, or .jpg laid on white)
//
// SVG paths are relative to the list's folder; a ".clay" figure in place of an SVG is rendered
// at rest by the clay renderer (the maker's logo). Reading checks the list's own consistency
// (known sheets, unique names, sizes from 1 to 2048); the SVGs are looked at when rendered.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bake {

struct GuiSheet {
  std::string name;  // "gui0"
  std::string path;  // "Shared/GUI/gui0", without extension
};

struct GuiPicture {
  std::string sheet;  // empty for a file of its own
  std::string name;   // the frame name, or the file's path in the baked tree
  int width = 0;
  int height = 0;
  std::filesystem::path svg;  // absolute
  int line = 0;               // where the list names it, for messages
};

struct GuiList {
  std::filesystem::path file;
  std::vector<GuiSheet> sheets;
  std::vector<GuiPicture> pictures;  // in list order

  std::vector<GuiPicture> framesOf(const std::string& sheet) const;
  std::vector<GuiPicture> files() const;
};

// Throws BakeError "gui.list:LINE: ..." for a line it cannot use, or when the file is missing.
GuiList readGuiList(const std::filesystem::path& file);

}  // namespace bake
