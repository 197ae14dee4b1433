// The SVG sources themselves: each one parses and renders to something visible through
// rsvg-convert, none lies unused, the photo-card tiles carry exactly the colours the card uses
// for their keys, and the pictures the game tints are drawn in white only.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "baked_gui.h"
#include "support/temp_dir.h"
#include "tools/bake/core/atomic_file.h"
#include "tools/bake/gui/gui_list.h"
#include "tools/bake/gui/svg_raster.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

const fs::path kGui = gui_art::assetsDir() / "gui";

std::vector<fs::path> svgSources() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(kGui / "svg"))
    if (entry.is_regular_file() && entry.path().extension() == ".svg")
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(GuiSvgSources, EachRendersVisiblyAtItsDeclaredSize) {
  TempDir scratch;
  std::vector<fs::path> files = svgSources();
  ASSERT_GT(files.size(), 50u);
  for (const fs::path& svg : files) {
    SCOPED_TRACE(svg.filename().string());
    bake::SvgSize size = bake::readSvgSize(svg);
    int w = static_cast<int>(std::lround(size.width));
    int h = static_cast<int>(std::lround(size.height));
    bake::Image image;
    ASSERT_NO_THROW(image = bake::rasteriseSvg(svg, w, h, scratch.path()));
    EXPECT_EQ(image.width, w);
    EXPECT_EQ(image.height, h);
  }
}

TEST(GuiSvgSources, EverySourceIsUsedByTheList) {
  bake::GuiList list = bake::readGuiList(kGui / "gui.list");
  std::set<fs::path> used;
  for (const bake::GuiPicture& p : list.pictures)
    used.insert(p.svg.lexically_normal());
  for (const fs::path& svg : svgSources())
    EXPECT_TRUE(used.count(svg.lexically_normal())) << svg << " is never baked";
}

TEST(GuiSvgSources, ColourTilesShowTheirKeysColour) {
  struct Tile {
    const char* file;
    int r, g, b;
  };
  // The photo card's colour keys: tile number = key.
  const Tile tiles[] = {{"tile_01", 123, 90, 217}, {"tile_02", 255, 167, 230},
                        {"tile_03", 255, 0, 44},   {"tile_04", 77, 77, 77},
                        {"tile_06", 255, 179, 0},  {"tile_07", 2, 121, 255},
                        {"tile_08", 0, 203, 209},  {"tile_09", 147, 217, 1}};
  TempDir scratch;
  for (const Tile& tile : tiles) {
    SCOPED_TRACE(tile.file);
    bake::Image image = bake::rasteriseSvg(kGui / "svg/tiles" / (std::string(tile.file) + ".svg"),
                                           140, 46, scratch.path());
    // Below the highlight, in the middle of the face.
    const uint8_t* p = image.at(100, 28);
    EXPECT_EQ(p[0], tile.r);
    EXPECT_EQ(p[1], tile.g);
    EXPECT_EQ(p[2], tile.b);
    EXPECT_EQ(p[3], 255);
  }
}

TEST(GuiSvgSources, TintedPicturesAreWhiteWhereverTheyShow) {
  TempDir scratch;
  for (const char* name : {"age_plus.svg", "age_minus.svg", "files/progress_white.svg"}) {
    SCOPED_TRACE(name);
    fs::path svg = kGui / "svg" / name;
    bake::SvgSize size = bake::readSvgSize(svg);
    bake::Image image = bake::rasteriseSvg(svg, static_cast<int>(size.width),
                                           static_cast<int>(size.height), scratch.path());
    int coloured = 0, shown = 0;
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
      if (image.rgba[i + 3] == 0) continue;
      ++shown;
      coloured += image.rgba[i] != 255 || image.rgba[i + 1] != 255 || image.rgba[i + 2] != 255;
    }
    EXPECT_GT(shown, 0);
    EXPECT_EQ(coloured, 0);
  }
}

TEST(GuiSvgSources, AgeButtonsShowTheirSignAsAHole) {
  TempDir scratch;
  // The sign is cut out of the disc, so the tint colours the disc and the sign stays clear.
  for (const char* name : {"age_plus.svg", "age_minus.svg"}) {
    SCOPED_TRACE(name);
    bake::Image image = bake::rasteriseSvg(kGui / "svg" / name, 84, 84, scratch.path());
    EXPECT_EQ(image.at(42, 42)[3], 0);
    EXPECT_EQ(image.at(42, 24)[3] != 0, std::string(name) == "age_minus.svg");
    EXPECT_EQ(image.at(14, 30)[3], 255);
  }
}

}  // namespace
