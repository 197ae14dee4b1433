// Bad interface-art sources give one clear line naming the file and the fault, and a failed
// picture leaves the sheet it belongs to as it was: the baker never writes half a sheet.
#include <gtest/gtest.h>

#include <cstdio>

#include "baked_gui.h"
#include "support/temp_dir.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/baker.h"
#include "tools/bake/gui/gui_list.h"
#include "tools/bake/gui/gui_stage.h"
#include "tools/bake/gui/svg_raster.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Provokes faults at three levels: the list parser, the SVG rasteriser and a whole bake with the
// gui stage alone. The first two run table-driven cases through errorOf, which turns a thrown
// BakeError into text to search. The bake test needs a clean run first, because its point is to
// compare the sheet on disk before and after a failing run in the same output directory. The last
// test asks the stage for its plan without baking.
const char* kDot =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\" viewBox=\"0 0 8 8\">"
    "<circle cx=\"4\" cy=\"4\" r=\"3\" fill=\"#44CBC7\"/></svg>";

// Returns an empty string when nothing is thrown, so input accepted by mistake fails the search
// for the expected text. Exceptions of other types pass through and fail the test.
std::string errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const bake::BakeError& e) {
    return e.what();
  }
  return "";
}

TEST(GuiDiagnostics, BadListLinesAreNamedByLine) {
  struct Case {
    const char* list;
    const char* expected;
  };
  // Each list carries a single fault, and dot.svg is never written, so the complaint has to come
  // from reading the list alone. The size "8x" covers trailing characters after a valid number,
  // and the last sheet case uses two different names for one output path.
  const Case cases[] = {
      {"frame gui0 a.png 8 8 dot.svg\n", "gui.list:1: no sheet gui0 declared above"},
      {"sheet gui0 S/gui0\nframe gui0 a.png 8 8 dot.svg\nframe gui0 a.png 8 8 dot.svg\n",
       "gui.list:3: frame a.png is listed twice"},
      {"sheet gui0 S/gui0\nframe gui0 a.png 8 8x dot.svg\n", "gui.list:2: size \"8x\""},
      {"sheet gui0 S/gui0\nframe gui0 a.png 0 8 dot.svg\n", "gui.list:2: size \"0\""},
      {"file S/a.gif 8 8 dot.svg\n", "gui.list:1: file S/a.gif must end in .png or .jpg"},
      {"file S/a.png 8 dot.svg\n", "gui.list:1: file PATH W H SVG"},
      {"sheet gui0 S/gui0\nsheet gui1 S/gui0\n", "gui.list:2: two sheets write S/gui0"},
      {"picture a.png\n", "gui.list:1: unknown entry \"picture\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    TempDir dir;
    std::string error = errorOf([&] { bake::readGuiList(dir.write("gui.list", c.list)); });
    // Searches for a part of the message, which leaves room for text around it such as the path of
    // the temporary directory.
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(GuiDiagnostics, BadSvgSourcesAreNamedWithTheFault) {
  struct Case {
    const char* svg;  // nullptr: the file does not exist
    int width, height;
    const char* expected;
  };
  // Both transparent cases are valid SVG: one has no shapes, and the other has a circle covering
  // -24 to -16 on each axis, wholly off the canvas.
  const Case cases[] = {
      {nullptr, 8, 8, "not readable as SVG"},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\"", 8, 8, "not readable as SVG"},
      {"<html/>", 8, 8, "no <svg> root element"},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 eight 8\"/>", 8, 8,
       "viewBox \"0 0 eight 8\" is not four numbers"},
      {kDot, 16, 8, "drawn 8x8 but listed at 16x8"},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>", 8, 8,
       "renders fully transparent"},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><circle cx=\"-20\" "
       "cy=\"-20\" r=\"4\"/></svg>",
       8, 8, "renders fully transparent"},
  };
  for (const Case& c : cases) {
    // A null pointer cannot serve as trace text, so the missing-file case gets a label of its own.
    SCOPED_TRACE(c.svg ? c.svg : "(missing)");
    TempDir dir;
    fs::path svg = dir.path() / "art.svg";
    if (c.svg) dir.write("art.svg", c.svg);
    std::string error = errorOf([&] { bake::rasteriseSvg(svg, c.width, c.height, dir.path()); });
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_NE(error.find("art.svg"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(GuiDiagnostics, ABrokenPictureKeepsTheOldSheetAndReportsOneLine) {
  TempDir dir;
  // The sheet needs both drawings, but white.png needs only a.svg, so breaking b.svg must not
  // affect it.
  dir.write("src/gui/gui.list",
            "sheet gui0 Shared/GUI/gui0\nframe gui0 a.png 8 8 a.svg\nframe gui0 b.png 8 8 b.svg\n"
            "file Shared/GUI/white.png 8 8 a.svg\n");
  dir.write("src/gui/a.svg", kDot);
  dir.write("src/gui/b.svg", kDot);
  // Hands the errors back instead of recording them as failures, since the second run is meant to
  // produce some. Both runs share one output directory.
  auto bakeOnce = [&] {
    bake::BakeOptions options;
    options.sources = dir.path() / "src";
    options.out = dir.path() / "out";
    options.quiet = true;
    options.log = std::tmpfile();
    std::vector<std::unique_ptr<bake::Stage>> stages;
    stages.push_back(bake::makeGuiStage());
    bake::BakeResult result = bake::runBake(options, stages);
    std::fclose(options.log);
    return result;
  };
  // The later comparison means something only if this run wrote a good sheet.
  ASSERT_TRUE(bakeOnce().errors.empty());
  std::string sheet = testing_support::readFile(dir.file("out/Shared/GUI/gui0.png"));
  std::string plist = testing_support::readFile(dir.file("out/Shared/GUI/gui0.plist"));

  // With no width or height given, the size comes from the viewBox: 8x4 against the listed 8x8.
  dir.write("src/gui/b.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 4\"/>");
  bake::BakeResult broken = bakeOnce();
  // The sheet and the contact sheet both draw b.svg; the file entry does not.
  ASSERT_EQ(broken.errors.size(), 2u);
  for (const std::string& e : broken.errors) {
    EXPECT_NE(e.find("b.svg: drawn 8x4 but listed at 8x8"), std::string::npos) << e;
    EXPECT_EQ(e.find('\n'), std::string::npos);
  }
  // Comparing whole files shows that neither half of the pair was replaced: a new plist beside an
  // old texture would put frames in the wrong places.
  EXPECT_EQ(testing_support::readFile(dir.file("out/Shared/GUI/gui0.png")), sheet);
  EXPECT_EQ(testing_support::readFile(dir.file("out/Shared/GUI/gui0.plist")), plist);
  EXPECT_TRUE(fs::exists(dir.file("out/Shared/GUI/white.png")));
}

TEST(GuiDiagnostics, ASourceTreeWithoutInterfaceArtPlansNothing) {
  TempDir dir;
  // The source directory exists but has no gui folder, so this is the case of absent art, not of a
  // missing source tree.
  fs::create_directories(dir.path() / "src");
  bake::PlanContext context{dir.path() / "src", dir.path() / "out"};
  EXPECT_TRUE(bake::makeGuiStage()->plan(context).empty());
}

}  // namespace
