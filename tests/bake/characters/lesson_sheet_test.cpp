// The lesson contact sheet draws every loose piece and the figure whole, each in its own cell
// at the one scale of the sheet: solid test pictures must come out as whole rectangles, as
// many as the plan shows, none painted over by the step numbers or the narration.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "support/temp_dir.h"
#include "tools/bake/characters/lesson_plan.h"
#include "tools/bake/characters/lesson_sheet.h"
#include "tools/bake/characters/recipe.h"
#include "tools/bake/core/atomic_file.h"

namespace {

// Feeds lessonSheet flat rectangles in three colours and finds them again in the finished sheet.
// threePieceRecipe supplies a lesson with full rows, solid makes the pictures, and regions turns
// each colour back into boxes that can be counted and measured. The expected number comes from the
// plan and the expected size from the scale of cell to figure, so kCell has to match the cell side
// the sheet really uses.
constexpr int kCell = 200;  // the sheet's cell side

// The bounds start reversed, so the first pixel sets all four. They are inclusive, hence the + 1:
// a region from x 10 to x 34 is 25 wide. Width and height mean nothing while count is 0.
struct Box {
  int count = 0, minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
  int width() const { return maxX - minX + 1; }
  int height() const { return maxY - minY + 1; }
};

// 4-connected regions of exactly this opaque colour.
std::vector<Box> regions(const clay::Image& image, const uint8_t rgb[3]) {
  std::vector<char> seen(size_t(image.width) * image.height, 0);
  // The match is exact, so a pixel blended with its surroundings belongs to no region.
  auto is = [&](int x, int y) {
    const uint8_t* p = image.at(x, y);
    return p[0] == rgb[0] && p[1] == rgb[1] && p[2] == rgb[2] && p[3] == 255;
  };
  std::vector<Box> boxes;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      if (seen[size_t(y) * image.width + x] || !is(x, y)) continue;
      Box box;
      // An explicit stack instead of recursion, since a filled cell can hold 200 x 200 = 40000
      // pixels.
      std::vector<std::pair<int, int>> stack = {{x, y}};
      seen[size_t(y) * image.width + x] = 1;
      while (!stack.empty()) {
        auto [px, py] = stack.back();
        stack.pop_back();
        ++box.count;
        box.minX = std::min(box.minX, px), box.maxX = std::max(box.maxX, px);
        box.minY = std::min(box.minY, py), box.maxY = std::max(box.maxY, py);
        // Sides only: two rectangles that touch at a corner stay two regions.
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          int nx = px + dx, ny = py + dy;
          if (nx < 0 || ny < 0 || nx >= image.width || ny >= image.height) continue;
          if (seen[size_t(ny) * image.width + nx] || !is(nx, ny)) continue;
          // Marked when pushed, not when popped. Otherwise several neighbours could push the same
          // pixel, and count would exceed the true area.
          seen[size_t(ny) * image.width + nx] = 1;
          stack.push_back({nx, ny});
        }
      }
      boxes.push_back(box);
    }
  return boxes;
}

// Alpha is 255 because regions accepts opaque pixels only.
clay::Image solid(int w, int h, const uint8_t rgb[3]) {
  clay::Image image(w, h);
  for (size_t i = 0; i < image.rgba.size(); i += 4)
    image.rgba[i] = rgb[0], image.rgba[i + 1] = rgb[1], image.rgba[i + 2] = rgb[2],
    image.rgba[i + 3] = 255;
  return image;
}

// The fixture with three pieces on the table in both actions, so every cell of a row is used.
characters::Recipe threePieceRecipe(const testing_support::TempDir& dir) {
  std::string text =
      bake::readFileBytes(std::string(GLEBNIK_CHARACTER_FIXTURE) + "/Tiny/recipe.txt");
  auto replace = [&](const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  };
  // Each show line of an action must list the same number of pieces, so both lines of the second
  // action grow to three together.
  replace("show lump\nsay EN Roll", "show lump flat lump\nsay EN Roll");
  replace("show flat\nshow lump\n", "show flat lump flat\nshow lump flat lump\n");
  return characters::parseRecipe(text, dir.write("Tiny/recipe.txt", text));
}

TEST(LessonSheet, DrawsEveryPictureWholeInItsCell) {
  const uint8_t red[3] = {255, 0, 0}, blue[3] = {0, 0, 255}, green[3] = {0, 200, 0};
  struct Case {
    const char* what;
    int lumpW, lumpH, flatW, flatH;
  };
  const Case cases[] = {
      {"a piece a few pixels big", 6, 6, 12, 4},
      {"a piece as big as the figure", 48, 48, 40, 20},
      {"a piece wider than its cell", 6, 6, 80, 10},
  };
  testing_support::TempDir dir;
  characters::Recipe recipe = threePieceRecipe(dir);
  characters::LessonPlan plan = characters::planLesson(recipe);
  // With the fixture's figure of 48 this is 200 / 48, about 4.17, so a piece 6 wide should come
  // out int(25.0) = 25 and one 40 wide int(166.7) = 166.
  const float f = float(kCell) / float(recipe.figureSize);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, clay::Image> pictures;
    pictures[plan.blank] = clay::Image(1, 1);
    pictures["Tiny_look_lump.png"] = solid(c.lumpW, c.lumpH, red);
    pictures["Tiny_look_flat.png"] = solid(c.flatW, c.flatH, blue);
    int lumps = 0, flats = 0, figures = 0;
    for (size_t i = 0; i < plan.steps.size(); ++i) {
      if (recipe.steps[i].kind == characters::Step::Kind::Action) {
        // Counts the pieces of the action's last conversion, the state the sheet is expected to
        // draw.
        for (const std::string& frame : plan.steps[i].conversions.back())
          (frame == "Tiny_look_lump.png" ? lumps : flats) += 1;
      } else {
        // The last turn frame stands for the finished step, so that is the one that gets the green
        // square.
        pictures[plan.steps[i].figureFrames.back()] =
            solid(recipe.figureSize, recipe.figureSize, green);
        ++figures;
      }
    }
    // Both actions end on lump, flat, lump, which makes 4 lumps and 2 flats. A changed fixture
    // stops here instead of producing puzzling box counts.
    ASSERT_EQ(lumps, 4);
    ASSERT_EQ(flats, 2);
    clay::Image sheet = characters::lessonSheet(recipe, plan, pictures);
    struct Expect {
      const uint8_t* rgb;
      int count, w, h;
    };
    for (const Expect& e :
         {Expect{red, lumps, c.lumpW, c.lumpH}, Expect{blue, flats, c.flatW, c.flatH},
          Expect{green, figures, recipe.figureSize, recipe.figureSize}}) {
      std::vector<Box> boxes = regions(sheet, e.rgb);
      ASSERT_EQ(int(boxes.size()), e.count) << "colour " << int(e.rgb[0]) << int(e.rgb[2]);
      for (const Box& b : boxes) {
        // A region fills its bounding box exactly when its pixel count equals width times height,
        // so a digit or letter drawn over an edge or the middle shows up.
        EXPECT_EQ(b.count, b.width() * b.height()) << "a corner is painted over";
        EXPECT_LE(b.width(), kCell);
        EXPECT_LE(b.height(), kCell);
        if (int(e.w * f) <= kCell) {
          EXPECT_EQ(b.width(), int(e.w * f)) << "not at the sheet's scale";
          EXPECT_EQ(b.height(), int(e.h * f));
        } else {
          // At full scale the piece 80 wide would need 333 pixels, so it has to shrink. Only its
          // proportions are checked: 80 x 10 is 8 to 1, as is 200 x 25, and the tolerance allows
          // for whole-pixel rounding.
          EXPECT_NEAR(float(b.width()) / b.height(), float(e.w) / e.h, 0.2f) << "squashed";
        }
      }
    }
  }
}

}  // namespace
