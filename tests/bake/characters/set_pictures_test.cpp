// The set-pictures stage: the title card's pictures land where the game loads them (the
// launch sheet holds both title frames, the name is a picture of its own), a promoted character
// is a clay figure on white, and a broken line of finish.txt fails with its file and line.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <set>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "support/temp_dir.h"
#include "tools/bake/core/atomic_file.h"
#include "tools/bake/core/baker.h"

namespace bake {
// The stage's factory is declared by hand here, so its name and parameter list must follow the
// definition; a mismatch shows up only at link time.
std::unique_ptr<Stage> makeSetPicturesStage();
}  // namespace bake

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// With its centre at height 0.4 and a radius of 0.4 the ball just touches height 0. Its red is
// what the middle pixel of the finished picture is tested for.
const char* kBall = "piece ball color=red at=0,0.4,0 radius=0.4\n";

// Only finish.txt differs between tests. ZOO is the one set declared, and `ball` is the figure the
// good lines name, so a case can break one reference at a time.
void writeSources(const TempDir& dir, const std::string& finish) {
  dir.write("src/sets/sets.txt", "set ZOO id=3\n");
  dir.write("src/sets/ball.clay", kBall);
  dir.write("src/sets/title_lettering.clay", kBall);
  dir.write("src/sets/title_card.clay", kBall);
  dir.write("src/sets/finish.txt", finish);
}

// Runs the set-pictures stage alone on the sources from writeSources. Mistakes in the sources come
// back in the result's `errors`, which the tests read.
bake::BakeResult bakeInto(const TempDir& dir) {
  std::vector<std::unique_ptr<bake::Stage>> stages;
  stages.push_back(bake::makeSetPicturesStage());
  bake::BakeOptions options;
  options.sources = dir.path() / "src";
  options.out = dir.path() / "out";
  options.jobs = 2;
  options.quiet = true;
  return bake::runBake(options, stages);
}

// RGB pixels of a baseline JPEG.
std::vector<uint8_t> decodeJpeg(const std::string& bytes, int& width, int& height) {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  // The error manager has to be in place before the decompressor is created, because creating it
  // can already report an error.
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&info, TRUE);
  // Reading the header chooses a default output colour space, so RGB is set after it and before
  // decompression starts, when the choice becomes fixed.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  // The output size is filled in by jpeg_start_decompress, so it can't be read earlier.
  width = int(info.output_width), height = int(info.output_height);
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  while (info.output_scanline < info.output_height) {
    // Rows are packed without padding, width * 3 bytes each. jpeg_read_scanlines moves
    // output_scanline on, which both picks the next row and ends the loop.
    JSAMPROW row = rgb.data() + size_t(info.output_scanline) * width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return rgb;
}

TEST(SetPictures, BakesTheTitleSheetAndPromotedFiguresOnWhite) {
  TempDir dir;
  writeSources(dir, "finish Ball ball set=ZOO yaw=20\n");
  bake::BakeResult result = bakeInto(dir);
  ASSERT_TRUE(result.errors.empty()) << result.errors[0];
  fs::path out = dir.path() / "out";
  EXPECT_TRUE(fs::exists(out / "usa/title.png"));
  EXPECT_TRUE(fs::exists(out / "usa/PIMLOT/HD/-0.png"));
  pugi::xml_document plist;
  ASSERT_TRUE(plist.load_file((out / "usa/PIMLOT/HD/-0.plist").c_str()));
  std::set<std::string> frames;
  // In a plist dict, keys and values alternate as siblings. The node after the "frames" key is
  // therefore its value, a dict whose own keys are the frame names.
  pugi::xml_node dict = plist.child("plist").child("dict");
  for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key"))
    if (std::string(key.text().get()) == "frames")
      for (pugi::xml_node f = key.next_sibling().child("key"); f; f = f.next_sibling("key"))
        frames.insert(f.text().get());
  // The sets must be equal, so an extra frame in the sheet fails as well as a lacking one.
  EXPECT_EQ(frames, (std::set<std::string>{"PIMLOT.png", "PIMLOT_b.png"}));

  int w = 0, h = 0;
  std::vector<uint8_t> rgb = decodeJpeg(bake::readFileBytes(out / "Shared/Finish/Ball.jpg"), w, h);
  ASSERT_GT(w, 16);
  ASSERT_GT(h, 16);
  const uint8_t* corner = rgb.data();
  // JPEG is lossy, so the corner need not be exactly 255 in each channel; a sum above 735 out of
  // 765 counts as white.
  EXPECT_GT(corner[0] + corner[1] + corner[2], 3 * 245) << "not on white";
  const uint8_t* middle = rgb.data() + (size_t(h / 2) * w + w / 2) * 3;
  // White, grey and black have nearly equal channels, so a lead of more than 60 for red over blue
  // can come only from a coloured figure.
  EXPECT_GT(int(middle[0]), int(middle[2]) + 60) << "no red ball in the middle";
}

TEST(SetPictures, RefusesABrokenFinishLineWithItsLine) {
  struct Case {
    const char* finish;
    const char* reason;
  };
  // Comment lines count towards the line number, as the FARM case shows, and of two lines that
  // claim the same image the second is blamed.
  const Case cases[] = {
      {"promote Ball ball set=ZOO\n", "finish.txt:1: unknown statement"},
      {"finish Ball ball\n", "finish.txt:1: finish needs set=SET"},
      {"finish Ball\n", "finish.txt:1: finish needs an image and a figure"},
      {"finish Ball ball set=ZOO yaw=left\n", "finish.txt:1: yaw needs a number"},
      {"finish Ball ball set=ZOO\nfinish Ball ball set=ZOO\n", "finish.txt:2: image Ball"},
      {"finish Ba/ll ball set=ZOO\n", "finish.txt:1: image name"},
      {"# one\nfinish Ball ball set=FARM\n", "finish.txt:2: set FARM is not in"},
      {"finish Ball nothing set=ZOO\n", "finish.txt:1: no sets/nothing.clay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.finish);
    // A new folder for each case keeps one case's output from deciding the file check of the next.
    TempDir dir;
    writeSources(dir, c.finish);
    bake::BakeResult result = bakeInto(dir);
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_NE(result.errors[0].find(c.reason), std::string::npos) << result.errors[0];
    // In the duplicate case the first line is good by itself, yet its picture must not be written
    // either.
    EXPECT_FALSE(fs::exists(dir.path() / "out/Shared/Finish/Ball.jpg"));
  }
}

}  // namespace
