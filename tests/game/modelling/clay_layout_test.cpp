// The modelling scene's layout: the button places on ordinary and very wide screens (also
// after the 360 mode), the widgets of the scene, the second camera and the figure area's
// backgrounds.
#include <gtest/gtest.h>

#include "app/parameters.h"
#include "engine/render/camera.h"
#include "game/modelling/modelling_fixture.h"
#include "modelling/dark_stripe_layer.h"
#include "modelling/main_figure_layer.h"

namespace modelling_test {
namespace {

// A screen size with its scale, and whether the buttons should move in from the edges.
struct ScreenCase {
  int W, H;
  float g;
  bool wide;
};

// The limit is a width of twice the height: 2000 by 1000 counts as very wide, 2000 by 1001 does
// not.
TEST(ButtonPlaces, VeryWideScreensBringTheButtonsThirtyUnitsIn) {
  const engine::Size home(120, 120);
  const ScreenCase screens[] = {{2048, 1536, 1.0f, false},   {1920, 1080, 0.703125f, false},
                                {1480, 720, 0.46875f, true}, {2340, 1080, 0.703125f, true},
                                {2000, 1000, 0.651f, true},  {2000, 1001, 0.651f, false}};
  for (const ScreenCase& s : screens) {
    SCOPED_TRACE(std::to_string(s.W) + "x" + std::to_string(s.H));
    const Clay::ButtonPlaces places = Clay::buttonPlaces(s.W, s.H, s.g, home);
    // The inset applies to both axes. For 1480 by 720 it is 30 * 0.46875 = 14.0625, which puts
    // next at x = 1480 - 14.0625 - 30 = 1435.9375 and y = 45.9375 + 14.0625 = 60.
    const float in = s.wide ? 30 * s.g : 0;
    EXPECT_EQ(places.next, engine::Vec2(s.W - in - 64 * s.g, 98 * s.g + in));
    EXPECT_EQ(places.prev, engine::Vec2(64 * s.g + in, 98 * s.g + in));
    // The 60 is half the home picture's size of 120, so the picture's outer edges touch the
    // screen's corner when there is no inset.
    EXPECT_EQ(places.home, engine::Vec2(s.W - in - 60 * s.g, s.H - in - 60 * s.g));
  }
}

using LayoutTest = ModellingTest;

TEST_F(LayoutTest, TheWidgetsStandWhereTheScreenSaysAndComeBackThereFromThe360View) {
  struct Screen {
    int W, H, F;
    bool wide;
  };
  // One very wide and one ordinary screen. Both use the fixture's scale kG, so just the inset and
  // the sizes differ between the two rounds.
  for (const Screen& s : {Screen{1480, 720, 720, true}, Screen{2048, 1536, 1280, false}}) {
    SCOPED_TRACE(std::to_string(s.W) + "x" + std::to_string(s.H));
    Parameters* p = Parameters::getInstance();
    // The sizes must be in Parameters before the lesson opens, because the widgets are placed from
    // them at that time.
    p->visibleWidth = s.W;
    p->visibleHeight = s.H;
    p->figureAreaWidth = s.F;
    write360(mode360(4));
    openLesson({{"BODY", true, 0.2f}});
    const float g = kG, in = s.wide ? 30 * g : 0;
    EXPECT_EQ(clay->getNextButton()->getPosition(), engine::Vec2(s.W - in - 64 * g, 98 * g + in));
    EXPECT_EQ(clay->getPrevButton()->getPosition(), engine::Vec2(64 * g + in, 98 * g + in));
    EXPECT_FLOAT_EQ(clay->getPrevButton()->getScaleX(), -g) << "mirrored";
    EXPECT_EQ(clay->getHomeButton()->getPosition(),
              engine::Vec2(s.W - in - kHomeSize * g / 2, s.H - in - kHomeSize * g / 2));
    EXPECT_EQ(clay->getStatusBar()->getPosition(),
              engine::Vec2(s.W - s.F / 2.0f, clay->getHomeButton()->getBoundingBox().getMidY()));
    EXPECT_EQ(clay->getTutorial()->getPosition(),
              engine::Vec2(s.W - s.F / 2.0f, clay->getNextButton()->getBoundingBox().getMidY()));
    // The hint's arrow is 800 wide; above 1 the factor is 1, as layoutScale is below 1.
    const float k = 0.8f * s.F / 800;
    // A figure area 720 wide gives 0.8 * 720 / 800 = 0.72, while 1280 gives 1.28 and is held at 1.
    EXPECT_FLOAT_EQ(clay->getTutorial()->getScale(), k > 1 ? 1.0f : k);
    EXPECT_EQ(clay->getWhitePanel()->getPosition(), engine::Vec2(s.W, s.H));
    // The panel's scale factors are the area's width and height themselves, 1280 by 1536 on the
    // second screen.
    EXPECT_FLOAT_EQ(clay->getWhitePanel()->getScaleX(), s.F);
    EXPECT_FLOAT_EQ(clay->getWhitePanel()->getScaleY(), s.H);
    EXPECT_EQ(clay->getFigureArea()->getContentSize(), engine::Size(s.F, s.H));
    // Anchored at its lower right corner, the area grows to the left when the 360 mode widens it.
    EXPECT_EQ(clay->getFigureArea()->getAnchorPoint(), engine::Vec2(1, 0));

    // Read before the 360 mode moves the arrows away, to compare with where they come back to.
    const engine::Vec2 next = clay->getNextButton()->getPosition();
    const engine::Vec2 prev = clay->getPrevButton()->getPosition();
    tap(figureAreaPoint());
    // This description has no flying parts, so the layout starts coming back right after the tap
    // and 0.3 s is enough for it.
    runFor(0.3);
    EXPECT_EQ(clay->getNextButton()->getPosition(), next);
    EXPECT_EQ(clay->getPrevButton()->getPosition(), prev);
  }
}

TEST_F(LayoutTest, ASecondOrthographicCameraWithFlagFourLooksDownAtTheMiddle) {
  openLesson({{"BODY", true, 0.2f}});
  engine::Camera* camera = clay->getCamera();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->getCameraFlagBits(), Clay::CAMERA_FLAG);
  EXPECT_EQ(camera->getPosition(), engine::Vec2(kWidth / 2, kHeight / 2));
  EXPECT_FLOAT_EQ(camera->getPositionZ(), 100);
  EXPECT_EQ(camera->getParent(), clay);
  // The order of building matters here: the layer takes the second camera's flag first, and the
  // buttons added afterwards keep mask 1 and stay with the default camera.
  EXPECT_EQ(clay->getCameraMask(), Clay::CAMERA_FLAG);
  EXPECT_EQ(clay->getNextButton()->getCameraMask(), 1) << "widgets added later: default camera";
}

TEST_F(LayoutTest, TheFigureAreaBackgroundsCoverTheAreaBeneathTheLessonAndOverItIn360) {
  write360(mode360(4));
  openLesson({{"BODY", true, 2.0f}});
  engine::Node* area = clay->getFigureArea();
  MainFigureLayer* grey = nullptr;
  DarkStripeLayer* stripe = nullptr;
  // Both backgrounds are plain children of the figure area, so they are found by their type.
  for (engine::Node* child : area->getChildren()) {
    if (auto* g = dynamic_cast<MainFigureLayer*>(child)) grey = g;
    if (auto* s = dynamic_cast<DarkStripeLayer*>(child)) stripe = s;
  }
  ASSERT_NE(grey, nullptr);
  ASSERT_NE(stripe, nullptr);
  // By local order the grey would lie over the stripe. The global order checked below comes first
  // in drawing and puts the stripe on top.
  EXPECT_EQ(grey->getLocalZOrder(), 2);
  EXPECT_EQ(stripe->getLocalZOrder(), 1);
  // On screen the grey covers exactly the figure area and the stripe runs down its left edge.
  EXPECT_EQ(grey->convertToWorldSpace({0, 0}), engine::Vec2(kWidth - kFigureArea, 0));
  // The content's far corner is converted too, so a wrong scale shows up as well as a wrong
  // position. The small tolerance allows for rounding in the scaling.
  const engine::Vec2 greyTop =
      grey->convertToWorldSpace({grey->getContentSize().width, grey->getContentSize().height});
  EXPECT_NEAR(greyTop.x, kWidth, 0.01);
  EXPECT_NEAR(greyTop.y, kHeight, 0.01);
  EXPECT_EQ(stripe->convertToWorldSpace({0, 0}), engine::Vec2(kWidth - kFigureArea, 0));
  EXPECT_NEAR(stripe->convertToWorldSpace({0, stripe->getContentSize().height}).y, kHeight, 0.01);
  // The stripe is 32 scaled units wide, measured from the figure area's left edge.
  EXPECT_NEAR(stripe->convertToWorldSpace({stripe->getContentSize().width, 0}).x,
              kWidth - kFigureArea + 32 * kG, 0.01);
  // Beneath the lesson: the figure, parts and hands are drawn at global z 0.
  EXPECT_LT(grey->getGlobalZOrder(), clay->getFigure()->getGlobalZOrder());
  EXPECT_LT(grey->getGlobalZOrder(), stripe->getGlobalZOrder());
  EXPECT_LT(clay->getWhitePanel()->getGlobalZOrder(), clay->getFigure()->getGlobalZOrder());
  // The press alone must lift the backgrounds over the paused step. No frame is run before the
  // checks, so the change cannot wait for the widening animation.
  press(figureAreaPoint());
  EXPECT_GT(grey->getGlobalZOrder(), clay->getPartTitle()->getGlobalZOrder())
      << "the 360 mode covers the paused step";
  EXPECT_GT(clay->getWhitePanel()->getGlobalZOrder(), 0);
  // The title, the turning pictures and the home button have to rise above the grey as well, or
  // the raised background would hide them.
  EXPECT_GT(clay->getTitle360()->getGlobalZOrder(), grey->getGlobalZOrder());
  EXPECT_GT(clay->getFigure360().getFrames()[0]->getGlobalZOrder(), grey->getGlobalZOrder());
  EXPECT_GT(clay->getHomeButton()->getGlobalZOrder(), grey->getGlobalZOrder());
  release(figureAreaPoint());
  // The backgrounds sink again when the layout has come back, so the test waits for that short
  // animation before looking.
  runFor(0.2);
  EXPECT_LT(grey->getGlobalZOrder(), 0) << "and goes back beneath it";
  EXPECT_LT(clay->getWhitePanel()->getGlobalZOrder(), 0);
}

}  // namespace
}  // namespace modelling_test
