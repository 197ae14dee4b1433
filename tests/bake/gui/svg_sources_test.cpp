// The SVG sources themselves: each one parses and renders to something visible through
// rsvg-convert, none lies unused, the photo-card tiles carry exactly the colours the card uses
// for their keys, the pictures the game tints are drawn in white only, and the buttons that
// carry text show it readably and whole.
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

// The contrast of white text on a pixel, as the web's accessibility guidelines measure it.
double whiteTextContrastOn(const uint8_t* p) {
  auto channel = [](uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const double l = 0.2126 * channel(p[0]) + 0.7152 * channel(p[1]) + 0.0722 * channel(p[2]);
  return 1.05 / (l + 0.05);
}

TEST(GuiSvgSources, TheWideButtonsFaceLetsItsWhiteLabelRead) {
  TempDir scratch;
  bake::Image image = bake::rasteriseSvg(kGui / "svg/button_narrow.svg", 440, 130, scratch.path());
  // The band the game's label covers: the middle of the face, below its highlight (the face
  // runs from 8 to 108; the label is centred on the picture, at 65).
  int checked = 0;
  for (int y = 40; y <= 90; ++y) {
    for (int x = 60; x <= 380; ++x) {
      const uint8_t* p = image.at(x, y);
      ASSERT_EQ(p[3], 255) << x << "," << y;
      EXPECT_GE(whiteTextContrastOn(p), 3.0) << x << "," << y;
      ++checked;
    }
  }
  EXPECT_GT(checked, 10000);
}

TEST(GuiSvgSources, TheSetButtonShowsWholeAboveTheScreenEdge) {
  TempDir scratch;
  // The game centres it on the screen's bottom edge: its lower half is never seen, so nothing
  // may be drawn there, and its text's place (0.75 of the height) lies on the face.
  bake::Image image = bake::rasteriseSvg(kGui / "svg/button_set.svg", 360, 200, scratch.path());
  for (int y = 100; y < 200; ++y)
    for (int x = 0; x < 360; ++x)
      ASSERT_EQ(image.at(x, y)[3], 0) << x << "," << y;
  EXPECT_EQ(image.at(180, 50)[3], 255);
  EXPECT_EQ(image.at(180, 50)[0], 255);  // white, so the gradient shows as it is
}

}  // namespace
