// The baked interface art against the inventory: every listed picture comes out of the bake,
// in the sheet or file the inventory names, at exactly its listed pixel size; the sheets hold
// nothing the inventory does not know; the thirteen language flags are all there and all
// different; the reviewers' contact sheet is written.
#include <gtest/gtest.h>

#include <set>

#include "baked_gui.h"
#include "support/temp_dir.h"
#include "tools/bake/image/png_io.h"

namespace {

namespace fs = std::filesystem;
using gui_art::bakedGui;
using gui_art::readInventory;
using gui_art::readSheet;

TEST(GuiInventory, EveryPictureIsBakedAtItsListedSize) {
  ASSERT_FALSE(bakedGui().empty());
  std::vector<gui_art::InventoryRow> rows = readInventory();
  ASSERT_GT(rows.size(), 50u);
  for (const gui_art::InventoryRow& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.sheet == "file") {
      fs::path file = bakedGui() / row.name;
      ASSERT_TRUE(fs::exists(file));
      if (row.name.ends_with(".jpg")) {
        EXPECT_EQ(gui_art::jpegSize(testing_support::readFile(file)),
                  std::make_pair(row.width, row.height));
      } else {
        bake::Image image = bake::readPng(file);
        EXPECT_EQ(image.width, row.width);
        EXPECT_EQ(image.height, row.height);
      }
      continue;
    }
    std::map<std::string, gui_art::SheetFrame> frames = readSheet(row.sheet);
    auto found = frames.find(row.name);
    ASSERT_NE(found, frames.end()) << "not in " << row.sheet;
    EXPECT_EQ(found->second.sourceWidth, row.width);
    EXPECT_EQ(found->second.sourceHeight, row.height);
    // Trimming may only cut transparent margins off, never grow a frame.
    EXPECT_LE(found->second.width, row.width);
    EXPECT_LE(found->second.height, row.height);
  }
}

TEST(GuiInventory, SheetsHoldOnlyInventoryFrames) {
  ASSERT_FALSE(bakedGui().empty());
  std::set<std::pair<std::string, std::string>> listed;
  for (const gui_art::InventoryRow& row : readInventory())
    listed.insert({row.sheet, row.name});
  for (const std::string sheet : {"Shared/GUI/gui0", "Shared/GUI/gui1"}) {
    std::map<std::string, gui_art::SheetFrame> frames = readSheet(sheet);
    EXPECT_FALSE(frames.empty()) << sheet;
    for (const auto& [name, frame] : frames)
      EXPECT_TRUE(listed.count({sheet, name})) << name << " in " << sheet << " is not inventoried";
  }
}

TEST(GuiInventory, TheThirteenLanguageFlagsAreAllDifferent) {
  ASSERT_FALSE(bakedGui().empty());
  // The language codes and their flags; English shows the US flag.
  const std::vector<std::string> flags = {"US", "FR", "DE", "RU", "CH", "SP", "IT",
                                          "PT", "UA", "JP", "KR", "SE", "BR"};
  std::map<std::string, gui_art::SheetFrame> frames = readSheet("Shared/GUI/gui1");
  bake::Image texture = bake::readPng(bakedGui() / "Shared/GUI/gui1.png");
  std::vector<bake::Image> pictures;
  for (const std::string& code : flags) {
    auto found = frames.find("Flag_" + code + ".png");
    ASSERT_NE(found, frames.end()) << code;
    ASSERT_FALSE(found->second.rotated);
    pictures.push_back(gui_art::cutFrame(texture, found->second));
  }
  int flagFrames = 0;
  for (const auto& [name, frame] : frames)
    flagFrames += name.starts_with("Flag_");
  EXPECT_EQ(flagFrames, 13);
  for (size_t a = 0; a < pictures.size(); ++a)
    for (size_t b = a + 1; b < pictures.size(); ++b)
      EXPECT_FALSE(pictures[a] == pictures[b]) << flags[a] << " looks like " << flags[b];
}

TEST(GuiInventory, ContactSheetIsWrittenForReviewers) {
  ASSERT_FALSE(bakedGui().empty());
  bake::Image sheet = bake::readPng(bakedGui() / "contact/gui.png");
  // Six cells a row, one row per six pictures at least: far taller than one row.
  EXPECT_GT(sheet.width, 1000);
  EXPECT_GT(sheet.height, 2000);
}

}  // namespace
