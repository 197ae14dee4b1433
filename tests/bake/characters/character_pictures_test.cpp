// A character's repeated pictures: the finished figure at the front is the last step's
// picture, the first turn frame and the first finish and mouth frames; the front card is the
// middle carousel frame and the first idle frame. The stage renders each of them once, so the
// shared render must give the pixels each picture would get on its own, pose included.
#include <gtest/gtest.h>

#include <map>

#include "tools/bake/characters/character_pictures.h"
#include "tools/bake/characters/lesson_plan.h"
#include "tools/bake/characters/recipe.h"

namespace characters {
namespace {

class TinyPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    recipe = readRecipe(std::string(GLEBNIK_CHARACTER_FIXTURE) + "/Tiny/recipe.txt");
    plan = planLesson(recipe);
    for (const Picture& p : plan.lessonPictures)
      all.push_back(&p);
    for (const Picture& p : plan.carouselPictures)
      all.push_back(&p);
    first = firstSameRender(all);
    for (size_t i = 0; i < all.size(); ++i)
      index[all[i]->frame] = i;
  }
  const Picture& firstFor(const std::string& frame) { return *all[first[index.at(frame)]]; }

  Recipe recipe;
  LessonPlan plan;
  std::vector<const Picture*> all;
  std::vector<size_t> first;
  std::map<std::string, size_t> index;
};

TEST_F(TinyPictures, RepeatedPicturesPointAtTheirFirstRender) {
  ASSERT_EQ(first.size(), all.size());
  for (size_t i = 0; i < all.size(); ++i)
    ASSERT_LE(first[i], i) << all[i]->frame;
  const std::string front = plan.figureFinal;
  EXPECT_EQ(firstFor(front).frame, front);
  for (const std::string& frame :
       {plan.turnFrames.front(), plan.finishFrames.front(), plan.lipsFrames.front()})
    EXPECT_EQ(firstFor(frame).frame, front) << frame;
  EXPECT_EQ(firstFor(plan.carouselTurn[plan.carouselTurn.size() / 2]).frame, plan.card);
  EXPECT_EQ(firstFor(plan.idleFrames.front()).frame, plan.card);
  // Other yaws, sizes and pose weights keep their own render.
  for (const std::string& frame : {plan.turnFrames[1], plan.finishFrames.back(), plan.lipsFrames[1],
                                   plan.carouselTurn[0], plan.idleFrames[1], plan.blank})
    EXPECT_EQ(firstFor(frame).frame, frame) << frame;
}

TEST_F(TinyPictures, ASharedRenderHasThePixelsOfTheFramesOwnPose) {
  FigureCamera camera = figureCamera(recipe);
  for (size_t i = 0; i < all.size(); ++i) {
    if (first[i] == i) continue;
    const Picture& picture = *all[i];
    clay::Image shared = renderPicture(recipe, camera, *all[first[i]], 1);
    // The picture drawn on its own, its motion at weight 0 applied as a pose.
    clay::View view = camera.view;
    view.yaw = picture.yaw;
    view.width = view.height = picture.size;
    clay::Pose pose = picture.motion ? poseOf(*picture.motion, picture.weight) : clay::Pose{};
    clay::RenderOptions options;
    options.threads = 1;
    clay::Image own = clay::render(figureOf(recipe, picture.pieces), view, pose, options);
    EXPECT_EQ(shared.width, own.width) << picture.frame;
    EXPECT_TRUE(shared.rgba == own.rgba)
        << picture.frame << " differs from " << all[first[i]]->frame;
  }
}

}  // namespace
}  // namespace characters
