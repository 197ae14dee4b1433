// Poses compared bit for bit: the intro renders a frame once for every run of frames that
// move the letters by exactly the same numbers, so "equal" must mean the renderer cannot tell.
#include <gtest/gtest.h>

#include <functional>

#include "tools/bake/clay/figure_text.h"
#include "tools/bake/clay/logo_intro.h"
#include "tools/bake/clay/pose_compare.h"

namespace clay {
namespace {

Pose nodding() {
  Pose pose;
  pose.groups["head"].rotation = glm::vec3(8.0f, 0.0f, 0.0f);
  pose.groups["head"].pivot = glm::vec3(0.0f, 1.4f, 0.0f);
  pose.groups["head/mouth"].scale = glm::vec3(1.0f, 2.0f, 1.0f);
  return pose;
}

TEST(PoseCompare, OnlyTheSameNumbersInTheSameGroupsAreIdentical) {
  struct Case {
    const char* what;
    std::function<void(Pose&)> change;
    bool identical;
  };
  const Case cases[] = {
      {"a copy", [](Pose&) {}, true},
      {"another angle", [](Pose& p) { p.groups["head"].rotation.x = 8.0001f; }, false},
      {"another pivot", [](Pose& p) { p.groups["head"].pivot.y = 0.0f; }, false},
      {"a move", [](Pose& p) { p.groups["head/mouth"].translation.z = 0.1f; }, false},
      {"-0 for +0", [](Pose& p) { p.groups["head"].rotation.y = -0.0f; }, false},
      {"a group more", [](Pose& p) { p.groups["tail"] = PoseChange{}; }, false},
      {"a group renamed",
       [](Pose& p) {
         p.groups["neck"] = p.groups["head"];
         p.groups.erase("head");
       },
       false},
  };
  for (const Case& c : cases) {
    Pose changed = nodding();
    c.change(changed);
    EXPECT_EQ(identicalPoses(nodding(), changed), c.identical) << c.what;
    EXPECT_EQ(identicalPoses(changed, nodding()), c.identical) << c.what;
  }
  EXPECT_TRUE(identicalPoses(Pose{}, Pose{}));
}

// The intro's repeats: the empty table before the first drop and the letters standing still
// before the last frame (which has no pivots, so it is rendered on its own).
TEST(PoseCompare, TheIntroRepeatsTheEmptyTableAndTheStandingLetters) {
  LogoIntro intro =
      makeLogoIntro(readFigureFile(GLEBNIK_SOURCE_DIR "/assets/clay/logo.clay").figure);
  EXPECT_TRUE(identicalPoses(logoPose(intro, 0), logoPose(intro, 3)));
  EXPECT_FALSE(identicalPoses(logoPose(intro, 3), logoPose(intro, 4)));
  EXPECT_TRUE(identicalPoses(logoPose(intro, kLogoFrames - 3), logoPose(intro, kLogoFrames - 2)));
  EXPECT_FALSE(identicalPoses(logoPose(intro, kLogoFrames - 2), logoPose(intro, kLogoFrames - 1)));
  // Frames with identical poses come out byte for byte the same (small, to stay quick).
  LogoIntro small = makeLogoIntro(intro.letters, 96, 48);
  RenderOptions one;
  one.threads = 1;
  EXPECT_EQ(renderLogoFrame(small, kLogoFrames - 3, one).rgba,
            renderLogoFrame(small, kLogoFrames - 2, one).rgba);
}

}  // namespace
}  // namespace clay
