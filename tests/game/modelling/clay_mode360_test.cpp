// The 360 mode of the modelling scene: opening it pauses the step and changes the layout,
// dragging turns 46 frames an inch with wrapping, lifting the finger undoes it all; the
// tutorial flag is written once; a character without 360 pictures ignores the touch.
#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/io/settings_store.h"
#include "game/modelling/modelling_fixture.h"

namespace modelling_test {
namespace {

// The two ends of a drag, the screen's dots per inch and the frame count expected, before any
// wrapping to the number of pictures.
struct DragCase {
  engine::Vec2 from, to;
  float dpi;
  int index;
};

// The index is the sideways and upward movement added together, times 46, divided by the dpi, with
// the fraction dropped towards zero. So 4 pixels at 160 dpi give 1.15 and count as 1, while 3 and
// -3 give 0.86 and -0.86 and count as 0. A drag of 80 right and 80 down cancels out to 0.
TEST(FrameIndexForDrag, FortySixFramesAnInchRightAndUpCountingUp) {
  const DragCase cases[] = {
      {{0, 0}, {160, 0}, 160, 46},   {{160, 0}, {0, 0}, 160, -46}, {{0, 0}, {0, 160}, 160, 46},
      {{0, 160}, {0, 0}, 160, -46},  {{0, 0}, {80, 0}, 160, 23},   {{0, 0}, {80, 80}, 160, 46},
      {{0, 0}, {3, 0}, 160, 0},      {{0, 0}, {-3, 0}, 160, 0},    {{0, 0}, {320, 0}, 320, 46},
      {{10, 10}, {90, -70}, 160, 0}, {{0, 0}, {4, 0}, 160, 1},
  };
  for (const DragCase& c : cases)
    EXPECT_EQ(Clay::frameIndexForDrag(c.from, c.to, c.dpi), c.index)
        << "(" << c.from.x << "," << c.from.y << ") to (" << c.to.x << "," << c.to.y << ") at "
        << c.dpi << " dpi";
}

// Gives the tests a character with 36 turning pictures and one call-out part that flies for 0.4 s.
// Tests that need another description overwrite or remove it before opening the lesson.
class Mode360Test : public ModellingTest {
 protected:
  void SetUp() override {
    // The base fixture has to be ready before the picture and the description are added to it.
    ModellingTest::SetUp();
    addFrame("Bear_part00.png");
    write360(mode360(36,
                     "<Parts360 scale=\"1\" height=\"100\"><Part360 x=\"0\" y=\"0\" "
                     "delay=\"0\" time=\"0.4\" partName=\"BODY\"><img src=\"Bear_part00.png\"/>"
                     "</Part360></Parts360>"));
  }
  // The frame on show, -1 for none.
  int shownFrame() const {
    const auto& frames = clay->getFigure360().getFrames();
    // Stops at the first visible picture, so the result is the lowest index on show.
    for (size_t i = 0; i < frames.size(); ++i)
      if (frames[i]->isVisible()) return static_cast<int>(i);
    return -1;
  }
};

TEST_F(Mode360Test, ATouchOutsideTheButtonsPausesTheStepAndWidensTheFigureArea) {
  openLesson({{"BODY", true, 5.0f}, {"BODY", true, 1.0f}});
  const engine::Vec2 start = figureAreaPoint();
  press(start);
  EXPECT_TRUE(clay->isIn360());
  EXPECT_EQ(clay->getDragStart(), start);
  EXPECT_FLOAT_EQ(clay->getBoost(), 0.0f);
  // The step is paused by setting its action's speed to 0, so it keeps its place and can go on
  // later.
  EXPECT_FLOAT_EQ(clay->getStepAction()->getSpeed(), 0.0f) << "the step pauses";
  EXPECT_FALSE(clay->getFigure()->isVisible());
  EXPECT_EQ(shownFrame(), 0);
  ASSERT_NE(clay->getTitle360(), nullptr);
  EXPECT_EQ(clay->getTitle360()->getString(), "BEAR");
  // The title starts 100 units above its home position when the mode opens.
  EXPECT_EQ(clay->getTitle360()->getPosition(),
            clay->getTitle360()->getHomePosition() + engine::Vec2(0, 100));
  // The opening sound does not come with the touch itself but within the next 0.2 s, while the
  // layout changes.
  EXPECT_EQ(playedCount("SOUND_DESIGN/open_360"), 0);
  runFor(0.2);
  EXPECT_EQ(playedCount("SOUND_DESIGN/open_360"), 1);
  EXPECT_FLOAT_EQ(clay->getWhitePanel()->getScaleX(), kWidth);
  // The area is widened by scaling: the full width divided by its normal width makes it fill the
  // screen.
  EXPECT_FLOAT_EQ(clay->getFigureArea()->getScaleX(), float(kWidth) / kFigureArea);
  // Both arrows slide out past the sides of the screen, each by one scaled arrow size, so they are
  // out of reach while the figure turns.
  EXPECT_EQ(clay->getNextButton()->getPosition(),
            engine::Vec2(kWidth + kArrowSize * kG, kArrowSize * kG * 0.5f));
  EXPECT_EQ(clay->getPrevButton()->getPosition(),
            engine::Vec2(-kArrowSize * kG, kArrowSize * kG * 0.5f));
  // Leaves time for the 0.4 s flight of the part before its call-out is checked.
  runFor(1.0);
  EXPECT_TRUE(clay->getFigure360().isPartsShown());
  EXPECT_TRUE(clay->getFigure360().getParts()[0]->getFrame()->getLayer()->isVisible())
      << "the call-out of the step's part";
  EXPECT_EQ(clay->getPlayer().currentIndex, 0);
  EXPECT_TRUE(clay->isStepPlaying()) << "a paused step does not end";
}

TEST_F(Mode360Test, DraggingTurnsFortySixFramesAnInchAndWraps) {
  openLesson({{"BODY", true, 1.0f}});
  // The frames in the table hold for 160 dots per inch, so another value stops the test here.
  ASSERT_FLOAT_EQ(director->getScreenDpi(), 160.0f);
  const engine::Vec2 start = figureAreaPoint();
  press(start);
  struct Turn {
    float dx, dy;
    int frame;
  };
  // The count wraps both ways over 36 pictures: 46 gives 10, -46 gives 26 and 92 gives 20. A drag
  // by -5 is -1.44, cut to -1, which wraps to 35.
  const Turn turns[] = {{160, 0, 10}, {-160, 0, 26}, {0, 160, 10}, {0, -160, 26},
                        {80, 0, 23},  {320, 0, 20},  {2, 0, 0},    {-5, 0, 35}};
  for (const Turn& t : turns) {
    // Movement is measured from where the finger went down, not from the last point. Going from
    // 320 to 2 step by step would give -91 frames from frame 20 and end at 1, where the table
    // expects 0.
    drag(start + engine::Vec2(t.dx, t.dy));
    EXPECT_EQ(shownFrame(), t.frame) << "a drag by " << t.dx << ", " << t.dy;
    EXPECT_EQ(clay->getFigure360().getCurrentFrame(), t.frame);
  }
}

TEST_F(Mode360Test, LiftingTheFingerRestoresTheLayoutAndResumesTheStep) {
  openLesson({{"BODY", true, 5.0f}, {"BODY", true, 1.0f}});
  // Worked out from the screen before the press, so the final positions are compared with the
  // layout rule and not with values the mode may have changed.
  const Clay::ButtonPlaces places =
      Clay::buttonPlaces(kWidth, kHeight, kG, clay->getHomeButton()->getContentSize());
  press(figureAreaPoint());
  runFor(1.0);
  release(figureAreaPoint());
  // The mode, the speed, the figure and the title change back at once on the release; the
  // positions and scales checked further down need the animation to finish.
  EXPECT_FALSE(clay->isIn360());
  EXPECT_FLOAT_EQ(clay->getBoost(), 1.0f);
  EXPECT_FLOAT_EQ(clay->getStepAction()->getSpeed(), 1.0f);
  EXPECT_TRUE(clay->getFigure()->isVisible());
  EXPECT_EQ(clay->getTitle360(), nullptr);
  EXPECT_EQ(shownFrame(), -1);
  runFor(0.6);  // the parts fly out (0.4 s), then the layout comes back (0.1 s)
  EXPECT_EQ(playedCount("SOUND_DESIGN/open_360"), 2) << "opening and closing";
  EXPECT_FLOAT_EQ(clay->getWhitePanel()->getScaleX(), kFigureArea);
  EXPECT_FLOAT_EQ(clay->getFigureArea()->getScaleX(), 1.0f);
  EXPECT_EQ(clay->getNextButton()->getPosition(), places.next);
  EXPECT_EQ(clay->getPrevButton()->getPosition(), places.prev);
  EXPECT_FALSE(clay->getFigure360().isPartsShown());
  // With the 0.6 s above, 4.6 s of the 5 s step have now played. Had the paused second counted it
  // would be 5.6 s and the step would be over.
  runFor(4.0);
  EXPECT_TRUE(clay->isStepPlaying()) << "the paused second did not count";
  // This brings the playing time to 5.2 s, just past the step's length.
  runFor(0.6);
  EXPECT_FALSE(clay->isStepPlaying()) << "the step went on from where it paused";
}

TEST_F(Mode360Test, WithoutPartsLeavingOnlyRestoresTheLayout) {
  // Replaces the fixture's description with one that has no parts. With nothing to fly out, the
  // closing sound is left out as well.
  write360(mode360(36));
  openLesson({{"BODY", true, 5.0f}});
  press(figureAreaPoint());
  runFor(0.5);
  release(figureAreaPoint());
  runFor(0.2);
  EXPECT_EQ(playedCount("SOUND_DESIGN/open_360"), 1) << "only the opening";
  EXPECT_FLOAT_EQ(clay->getFigureArea()->getScaleX(), 1.0f);
}

TEST_F(Mode360Test, TheTutorialIsHiddenForGoodTheFirstTimeTheFigureTurns) {
  openLesson({{"BODY", true, 0.2f}});
  ASSERT_TRUE(clay->getTutorial()->isVisible());
  EXPECT_EQ(settingsWrites("SHOW_TUTORIAL"), 0);
  tap(figureAreaPoint());
  EXPECT_FALSE(clay->getTutorial()->isVisible());
  EXPECT_EQ(settingsWrites("SHOW_TUTORIAL"), 1);
  // The flag is already cleared, so turning the figure again must not write it a second time.
  tap(figureAreaPoint());
  EXPECT_EQ(settingsWrites("SHOW_TUTORIAL"), 1) << "written once";
  engine::SettingsStore& settings = engine::SettingsStore::getInstance();
  // Setting the path again drops the values held in memory, so the next check sees what is on
  // disk. Its default is true, so a false can come just from the saved flag.
  settings.setFilePath(dir.file("settings.json"));  // read back from the file
  EXPECT_FALSE(settings.getBoolForKey("SHOW_TUTORIAL", true)) << "and flushed to the file";
  openLesson({{"BODY", true, 0.2f}});
  EXPECT_FALSE(clay->getTutorial()->isVisible()) << "the next lesson shows no hint";
}

TEST_F(Mode360Test, ACharacterWithoutPicturesIgnoresTheTouch) {
  // An empty description loads without pictures, so there is nothing to turn and the touch must
  // not pause the step or use up the hint.
  write360("<Mode360/>");
  openLesson({{"BODY", true, 5.0f}});
  press(figureAreaPoint());
  EXPECT_FALSE(clay->isIn360());
  EXPECT_FLOAT_EQ(clay->getBoost(), 1.0f);
  EXPECT_EQ(clay->getTitle360(), nullptr);
  EXPECT_EQ(settingsWrites("SHOW_TUTORIAL"), 0);
  release(figureAreaPoint());
  // Slightly more than the step's 5 s, so a step that the touch had paused would still be playing
  // here.
  runFor(5.1);
  EXPECT_FALSE(clay->isStepPlaying()) << "the step played on";
}

TEST_F(Mode360Test, AMissingDescriptionSaysSoOnceAndTheLessonStillPlays) {
  std::filesystem::remove(dir.path() / "assets/Bear/360.xml");
  // The output is captured around the opening, which is when the description is read and the
  // message printed.
  std::string out = stdoutOf([&] { openLesson({{"BODY", true, 0.5f}, {"BODY", true, 0.5f}}); });
  EXPECT_EQ(countOf(out, "Error parsing 1"), 1);
  tap(figureAreaPoint());
  EXPECT_FALSE(clay->isIn360());
  finishStep();
  clay->playNext();
  finishStep();
  // Asking for a step after the last one ends the lesson, and the final scene is pushed by the
  // next frame.
  clay->playNext();
  frames(1);
  EXPECT_EQ(finalScenesPushed(), 1) << "the lesson ends cleanly without a main figure picture";
}

}  // namespace
}  // namespace modelling_test
