// The contact sheet: each row shows its movement (frames of a visible clip differ from each
// other, and show skin), invisible hands show only the piece, and the sheet is the same
// picture every time.
#include <gtest/gtest.h>

#include "hands_test_support.h"
#include "tools/bake/hands/contact_sheet.h"
#include "tools/bake/hands/hand_mesh.h"

namespace {

constexpr int kPixels = 96;

// Pixels whose colour differs between two frames.
int changedPixels(const hands::Canvas& a, const hands::Canvas& b) {
  int changed = 0;
  for (size_t i = 0; i < a.color.size(); ++i)
    changed += glm::length(a.color[i] - b.color[i]) > 0.05f;
  return changed;
}

// Pixels whose hue is the skin's (red well above blue, as no background or clay pixel is).
int skinPixels(const hands::Canvas& c) {
  int skin = 0;
  for (const glm::vec3& p : c.color)
    skin += p.r > 0.3f && p.r - p.b > 0.2f && p.r > p.g;
  return skin;
}

TEST(HandsContactSheetTest, EveryVisibleClipChangesFromFrameToFrame) {
  const auto& models = hands_test::models();
  const std::vector<hands::ViewWindow> windows = hands::rowWindows(models, 6);
  for (size_t i = 0; i < models.size(); ++i) {
    const hands::HandsModel& m = models[i];
    const hands::Canvas first = hands::renderFrame(m, 0, windows[i], kPixels);
    const hands::Canvas later = hands::renderFrame(m, m.duration * 0.13f, windows[i], kPixels);
    if (hands_test::demonstration(m.name).visible) {
      EXPECT_GT(skinPixels(first), 100) << m.name;
      EXPECT_GT(changedPixels(first, later), 30) << m.name;
    } else {
      EXPECT_EQ(skinPixels(first), 0) << m.name;
      EXPECT_EQ(changedPixels(first, later), 0) << m.name;
    }
  }
}

TEST(HandsContactSheetTest, HasOneRowPerClipAndTheSamePixelsEveryTime) {
  const auto& models = hands_test::models();
  hands::SheetOptions options;
  options.cell = 48;
  options.supersample = 1;
  const hands::RgbaImage a = hands::contactSheet(models, options);
  EXPECT_EQ(a.height, static_cast<int>(models.size()) * (48 + 6) + 6);
  EXPECT_EQ(a.rgba.size(), static_cast<size_t>(a.width) * a.height * 4);
  EXPECT_EQ(a.rgba, hands::contactSheet(models, options).rgba);
}

}  // namespace
