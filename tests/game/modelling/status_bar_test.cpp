// The progress bar: how it is built, the animated update frame by frame under the fixed step
// (ticks of 0.005 every 0.008 s, the bubbles, the pause and the fade), going back, an update
// that interrupts another, and the plain variants.
#include "modelling/status_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/event_custom.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener_custom.h"
#include "engine/io/settings_store.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/render/shader_cache.h"
#include "game/modelling/widget_fixture.h"

namespace {

using lesson_test::Played;
using widget_test::WidgetTest;

// Progress added or taken away by one tick, so a move from 0.25 to 0.5 is 50 ticks. The tests
// derive both the expected fill and the expected timing from this step.
constexpr float kStep = 0.005f;
const char* const kSound = "SOUND_DESIGN/Progress1.mp3";

// Ticks come at 0, 0.008, 0.016 s ... of the update, so by the end of frame k (k / 60 s) this
// many of the `total` have fired.
int ticksBy(int frame, int total) {
  // The + 1 counts the tick at time 0, and the 1e-6 keeps a quotient such as 24.9999999 from
  // losing a tick. Frame 12 is 0.2 s, so 25 + 1 = 26 ticks; frame 24 would give 51 and is capped
  // at a total of 50.
  return std::min(total, int(std::floor(frame / 60.0 / 0.008 + 1e-6)) + 1);
}

// The frame in which a moment of the update's timeline falls (its first step is frame 1).
int frameAt(double seconds) {
  // Rounds up to the frame that reaches the moment: 0.4 s gives 24, and 0.224 s (13.44 frames)
  // gives 14. A moment at 0 still needs a step to happen, hence the minimum of 1.
  return std::max(1, int(std::ceil(seconds * 60 - 1e-6)));
}
// The first frame that runs past that moment.
int frameAfter(double seconds) {
  // Differs from frameAt when the moment lands exactly on a frame: 0.7 s is frame 42 there but 43
  // here. It suits effects that show only once some time has passed beyond the moment, such as the
  // first drop in opacity.
  return int(std::floor(seconds * 60 + 1e-6)) + 1;
}

// Shared helpers for the bar tests. Times are counted in frames from the last restartFrames(), so
// a test sets its starting progress first, restarts the count, and then asks for the update it
// measures.
class StatusBarTest : public WidgetTest {
 protected:
  // Uses EXPECT because ASSERT cannot return from a function with a result. A null bar is
  // therefore passed back, and the callers check it again with ASSERT before they use it.
  StatusBar* addBar(StatusBar* bar) {
    EXPECT_NE(bar, nullptr);
    if (bar) stage->addChild(bar);
    return bar;
  }
  // What the fill shows: the uniform of the shader-cut fill, the width of the plain one.
  static float shown(const StatusBar* bar) {
    // A coloured bar has no program state, so this branch has to come before the uniform is read.
    if (bar->isPlainFill()) return bar->getFill()->getScaleX();
    const float* percent = bar->getFill()->getGLProgramState()->getUniformFloat("percent");
    // NAN makes a missing uniform fail whatever comparison it is put into, where 0 could pass for
    // an empty bar.
    return percent ? *percent : NAN;
  }
  // The first frame (from now, at most `limit` frames on) in which the condition holds.
  int firstFrameWhere(const std::function<bool()>& condition, int limit = 400) {
    // Steps before it tests, so a condition that already holds is reported one frame later at the
    // earliest. The result is the fixture's running frame number, not the count of steps taken
    // here, so successive calls can be compared with moments of one timeline. A condition that is
    // never met gives -1, which matches no expected frame.
    for (int i = 0; i < limit; ++i) {
      step();
      if (condition()) return frame;
    }
    return -1;
  }
  // Counts the plays of the rising sound recorded so far. The total is not reset between updates,
  // so a test that runs several bars has to compare it with an earlier count.
  int sounds() const {
    const std::vector<Played> all = played();
    return int(
        std::count_if(all.begin(), all.end(), [](const Played& p) { return p.path == kSound; }));
  }
};

// ---------------------------------------------------------------------------------------------
// Building

TEST_F(StatusBarTest, TheModellingBarIsHiddenWithAShaderCutFillAndTenBubbles) {
  // A new bar has to start hidden and empty, with its bubbles at scale 0. Later tests rely on that
  // scale to recognise the burst.
  StatusBar* bar = addBar(StatusBar::create());
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_TRUE(bar->isCascadeOpacityEnabled()) << "the fade must take the fill and bubbles along";
  EXPECT_EQ(bar->getContentSize(), engine::Size(kBarWidth, kBarHeight));
  EXPECT_FLOAT_EQ(bar->getProgress(), 0);
  EXPECT_FLOAT_EQ(bar->getBurstTime(), 0.3f);
  EXPECT_FALSE(bar->isPlainFill());

  engine::Sprite* fill = bar->getFill();
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->getParent(), bar);
  EXPECT_EQ(fill->getAnchorPoint(), engine::Vec2(0, 0));
  EXPECT_EQ(fill->getPosition(), engine::Vec2(0, 0));
  EXPECT_EQ(fill->getBlendFunc(), engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
  engine::GLProgramState* state = fill->getGLProgramState();
  ASSERT_NE(state, nullptr);
  // Compared by pointer: the fill must use the cached program itself, not another one built from
  // the same source.
  EXPECT_EQ(state->getGLProgram(),
            engine::ShaderCache::getInstance().getGLProgram("ShaderLinearGradientProgressBar"));
  ASSERT_NE(state->getUniformFloat("percent"), nullptr);
  EXPECT_FLOAT_EQ(*state->getUniformFloat("percent"), 0);

  const char* frames[] = {"bub-1.png", "bub-1.png", "bub-1.png", "bub-1.png", "bub-2.png",
                          "bub-2.png", "bub-2.png", "bub-2.png", "bub-3.png", "bub-3.png"};
  // Must stop the test on a wrong count, because the loop below indexes ten bubbles.
  ASSERT_EQ(bar->getBubbles().size(), 10u);
  for (int i = 0; i < 10; ++i) {
    engine::Sprite* bubble = bar->getBubbles()[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(bubble->getParent(), bar);
    EXPECT_FLOAT_EQ(bubble->getScale(), 0);
    EXPECT_TRUE(bubble->isFrameDisplayed(
        engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frames[i])));
  }
}

TEST_F(StatusBarTest, TheColouredBarIsATintedWhiteBarWithAFillThatGrowsByScaling) {
  StatusBar* bar = addBar(StatusBar::createWithColor({10, 200, 30}));
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_TRUE(bar->isPlainFill());
  EXPECT_TRUE(bar->getBubbles().empty());
  // The tint of the bar is fixed, while the colour passed in goes to the fill alone. White images
  // make this work, as a tint multiplies the pixels.
  EXPECT_EQ(bar->getColor(), engine::Color3B(196, 204, 204));
  EXPECT_FLOAT_EQ(bar->getGlobalZOrder(), 6.0f);

  engine::Sprite* fill = bar->getFill();
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->getColor(), engine::Color3B(10, 200, 30));
  EXPECT_FLOAT_EQ(fill->getGlobalZOrder(), 7.0f);
  // Scaling happens about the anchor, so with the anchor at the lower left corner the fill grows
  // to the right and its left edge stays put.
  EXPECT_EQ(fill->getAnchorPoint(), engine::Vec2(0, 0));
  EXPECT_EQ(fill->getPosition(), engine::Vec2(0, 0));
  EXPECT_FLOAT_EQ(fill->getScaleX(), 0);
  EXPECT_FLOAT_EQ(fill->getScaleY(), 1);
  EXPECT_EQ(fill->getGLProgramState(), nullptr);
  EXPECT_EQ(fill->getTexture(), bar->getTexture()) << "the fill is the same white image";
}

// Each factory must return null when an image it needs is absent, not a bar lacking its background
// or fill. Both images are tried separately for the two shader-cut factories, since either one
// could be the unchecked one.
TEST_F(StatusBarTest, AMissingImageGivesNoBar) {
  struct Case {
    const char* image;
    std::function<StatusBar*()> make;
  };
  const Case cases[] = {
      {"progressbarbg.png", [] { return StatusBar::create(); }},
      {"progressbarc.png", [] { return StatusBar::create(); }},
      {"progressbarbg.png", [] { return StatusBar::createWithOutBals(); }},
      {"progressbarc.png", [] { return StatusBar::createWithOutBals(); }},
      {"progressbarwhite.png",
       [] {
         return StatusBar::createWithColor({1, 2, 3});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    const std::filesystem::path image = dir.path() / "assets/Shared/Textures" / c.image;
    const std::filesystem::path aside = image.string() + ".aside";
    std::filesystem::rename(image, aside);
    EXPECT_EQ(c.make(), nullptr);
    // Put back before the next case, so that exactly one image is missing each time and a null
    // result can be traced to it.
    std::filesystem::rename(aside, image);
  }
}

// ---------------------------------------------------------------------------------------------
// The animated update

// The rising sound is an effect: it plays as it is asked for, and with sound off nothing at all
// happens, in particular no "AUDIO_FINISH" that a scene waiting for narration would take.
TEST_F(StatusBarTest, TheRisingSoundPostsNoAudioFinishWithSoundOnOrOff) {
  for (const bool soundOn : {true, false}) {
    SCOPED_TRACE(soundOn ? "sound on" : "sound off");
    // An empty value means sound on and "!" means sound off.
    engine::SettingsStore::getInstance().setStringForKey("SOUND_ON_OFF", soundOn ? "" : "!");
    std::vector<std::string> finished;
    engine::EventListenerCustom* listener = director->getEventDispatcher().addCustomEventListener(
        "AUDIO_FINISH", [&](engine::EventCustom* event) {
          const std::string* comment = event->getString();
          // An event without a string is recorded too, under a placeholder, so it cannot slip
          // through as an empty list.
          finished.push_back(comment ? *comment : "(no string payload)");
        });
    StatusBar* bar = addBar(StatusBar::create());
    ASSERT_NE(bar, nullptr);
    const int before = sounds();
    bar->setProgress(0.5f, true);
    // Replaces the first update before a frame has run, so the move is 0 to 0.75: 150 ticks or 1.2
    // s, then 0.8 s of pause and fade. The 120 frames below are those 2 s, long enough for a late
    // event to show up.
    bar->setProgress(0.75f, true);
    for (int i = 0; i < 120; ++i)
      step();
    EXPECT_EQ(sounds() - before, soundOn ? 2 : 0);
    // The streamed front() is evaluated only if the check fails, which is when the list has an
    // entry.
    EXPECT_TRUE(finished.empty()) << finished.front();
    // The listener holds a reference to the list of this pass, so it must go before the list is
    // destroyed.
    director->getEventDispatcher().removeEventListener(listener);
    bar->removeFromParent();
  }
}

TEST_F(StatusBarTest, FromAQuarterToAHalfWithSoundFiftyTicksThenBubblesThenAPauseAndAFade) {
  StatusBar* bar = addBar(StatusBar::create());
  ASSERT_NE(bar, nullptr);
  // Sets the starting value without an animation, so the update below begins at exactly 0.25 and
  // nothing else is running.
  bar->setProgressWithOutHide(0.25f);
  restartFrames();
  bar->setProgress(0.5f, true);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_TRUE(bar->isRising());
  EXPECT_EQ(sounds(), 1) << "the rising sound starts with the update";

  // Ticks: 50 of them, 0.008 s apart, the fill taking the value before each step.
  for (int f = 1; f <= 23; ++f) {
    step();
    SCOPED_TRACE(f);
    const int ticks = ticksBy(f, 50);
    // Guards the loop bound: frame 23 has 48 ticks, so the formulas below never meet the last
    // tick, after which the progress jumps to its exact target.
    ASSERT_LT(ticks, 50);
    // The fill trails the progress by one step. In frame 1 three ticks have fired, at 0, 0.008 and
    // 0.016 s, so the progress is 0.265 while the fill shows 0.26.
    EXPECT_NEAR(shown(bar), 0.25f + (ticks - 1) * kStep, 1e-5);
    EXPECT_NEAR(bar->getProgress(), 0.25f + ticks * kStep, 1e-5);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->getOpacity(), 255);
    EXPECT_FLOAT_EQ(bar->getBubbles()[0]->getScale(), 0) << "no bubbles before the last tick";
  }

  // Frame 24 = 0.4 s: the last tick, then at once the exact value and the burst from the
  // front of the fill, the first five bubbles low and the other five high.
  step();
  EXPECT_NEAR(shown(bar), 0.495f, 1e-5) << "the fill keeps the value of the last tick";
  // Exact equality is intended. The target is assigned at the end, so the rounding of 50 additions
  // must not be left in the progress.
  EXPECT_EQ(bar->getProgress(), 0.5f);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const engine::Sprite* bubble = bar->getBubbles()[i];
    EXPECT_EQ(bubble->getPosition(), engine::Vec2(kBarWidth * 0.5f, i < 5 ? 10 : 20));
    EXPECT_FLOAT_EQ(bubble->getScale(), 1.5f);
  }

  // The bubbles fly and shrink for 0.3 s while the bar waits, fully shown.
  const engine::Vec2 flights[] = {{10, 0}, {30, 30},  {60, 70},  {70, 20},  {90, 60},
                                  {10, 0}, {30, -35}, {60, -70}, {70, -20}, {90, -60}};
  // The burst came at 0.4 s and the flight lasts 0.3 s, so it ends at 0.7 s, which is frame 42.
  // One frame earlier the bubbles must still have some size.
  stepTo(41);
  EXPECT_GT(bar->getBubbles()[0]->getScale(), 0);
  stepTo(42);
  EXPECT_EQ(bar->getOpacity(), 255);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const engine::Sprite* bubble = bar->getBubbles()[i];
    const engine::Vec2 expected = engine::Vec2(kBarWidth * 0.5f, i < 5 ? 10 : 20) + flights[i];
    EXPECT_NEAR(bubble->getPositionX(), expected.x, 1e-3);
    EXPECT_NEAR(bubble->getPositionY(), expected.y, 1e-3);
    EXPECT_FLOAT_EQ(bubble->getScale(), 0);
  }

  // From 0.7 s the bar fades out over 0.5 s, then it is hidden at full opacity again.
  stepTo(43);
  EXPECT_LT(bar->getOpacity(), 255);
  // Frame 57 is 0.95 s, which is 0.25 s into a fade of 0.5 s, so the opacity is about 127.5. The
  // fill is checked as well, since it fades only through the cascade from the bar.
  stepTo(57);  // halfway through the fade
  EXPECT_NEAR(bar->getOpacity(), 128, 1);
  EXPECT_NEAR(bar->getFill()->getDisplayedOpacity(), 128, 1);
  stepTo(71);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_GT(bar->getOpacity(), 0);
  stepTo(72);
  EXPECT_FALSE(bar->isVisible());
  // Opacity has to be restored once the bar is hidden, or the next time it is shown it would be
  // transparent.
  EXPECT_EQ(bar->getOpacity(), 255);
  EXPECT_EQ(bar->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(sounds(), 1);
}

TEST_F(StatusBarTest, TheNumberOfTicksAndTheTimelineFollowTheDistance) {
  // ticks = |100 p - 100 current| x 2, truncated; with sound 0.008 s each.
  struct Case {
    float from, to;
    int ticks;
  };
  // The cases cover rising, falling, the full range, no distance at all, and sevenths, which do
  // not fall on a tick. From 0 to 1/7 is 14.2857 x 2 = 28.57, so 28 ticks: the fill stops at 27 x
  // 0.005 = 0.135 while the progress becomes exactly 1/7.
  const Case cases[] = {
      {0.25f, 0.5f, 50}, {0.5f, 0.25f, 50},        {0.0f, 1.0f, 200}, {0.0f, 1.0f / 7, 28},
      {0.3f, 0.3f, 0},   {4.0f / 7, 5.0f / 7, 28}, {0.1f, 0.3f, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    StatusBar* bar = addBar(StatusBar::create());
    ASSERT_NE(bar, nullptr);
    bar->setProgressWithOutHide(c.from);
    restartFrames();
    bar->setProgress(c.to, true);

    const double ticksEnd = c.ticks * 0.008;
    // Bubbles stay at scale 0 until the ticks are over, so the first positive scale marks the end
    // of ticking. With no distance that is frame 1.
    const int burst = firstFrameWhere([&] { return bar->getBubbles()[0]->getScale() > 0; });
    EXPECT_EQ(burst, frameAt(ticksEnd));
    EXPECT_EQ(bar->getProgress(), c.to);
    const float step = c.to >= c.from ? kStep : -kStep;
    // Zero ticks need their own branch: the fill was never written, so it keeps its start, whereas
    // the formula would put it one step behind.
    EXPECT_NEAR(shown(bar), c.ticks ? c.from + (c.ticks - 1) * step : c.from, 1e-4);
    EXPECT_EQ(bar->getOpacity(), 255);

    const int fadeStart = firstFrameWhere([&] { return bar->getOpacity() < 255; });
    EXPECT_EQ(fadeStart, frameAfter(ticksEnd + 0.3)) << "the fade starts 0.3 s after the burst";
    const int hidden = firstFrameWhere([&] { return !bar->isVisible(); });
    // The end is 0.3 s of pause plus 0.5 s of fade after the ticks. For 28 ticks that is 0.224 +
    // 0.8 = 1.024 s, or 61.44 frames, so the bar is hidden in frame 62.
    EXPECT_EQ(hidden, frameAt(ticksEnd + 0.8));
    EXPECT_EQ(bar->getOpacity(), 255);
    bar->removeFromParent();
  }
}

// Passing false turns off three things together: the sound, the visibility and the waits between
// ticks. The rest of the sequence still runs, so the bar stays busy for a while although nothing
// is seen.
TEST_F(StatusBarTest, GoingBackSilentlyDecreasesTheFillAndNeverShowsTheBar) {
  StatusBar* bar = addBar(StatusBar::create());
  ASSERT_NE(bar, nullptr);
  bar->setVisible(true);  // even a bar that was showing goes unseen
  bar->setProgressWithOutHide(0.5f);
  restartFrames();
  bar->setProgress(0.25f, false);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_FALSE(bar->isRising());

  // Without waits all 50 ticks, and the burst, happen in the first frame.
  step();
  EXPECT_NEAR(shown(bar), 0.5f - 49 * kStep, 1e-5);
  EXPECT_EQ(bar->getProgress(), 0.25f);
  EXPECT_EQ(bar->getBubbles()[0]->getPosition(), engine::Vec2(kBarWidth * 0.25f, 10));
  EXPECT_FLOAT_EQ(bar->getBubbles()[0]->getScale(), 1.5f);

  // Then the same 0.3 s pause and 0.5 s fade, unseen.
  for (int f = 2; f <= 48; ++f) {
    step();
    ASSERT_FALSE(bar->isVisible()) << "frame " << f;
    // With the ticks taking no time, the sequence lasts 0.8 s, which is 48 frames. Actions still
    // running in frame 47 show that the pause and fade were not skipped for a hidden bar.
    if (f == 47) {
      EXPECT_GT(bar->getNumberOfRunningActions(), 0u);
    }
  }
  EXPECT_EQ(bar->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(bar->getOpacity(), 255);
  EXPECT_EQ(sounds(), 0);
}

TEST_F(StatusBarTest, GoingBackWithSoundDecreasesTickByTick) {
  StatusBar* bar = addBar(StatusBar::create());
  ASSERT_NE(bar, nullptr);
  bar->setProgressWithOutHide(0.5f);
  restartFrames();
  bar->setProgress(0.25f, true);
  float previous = shown(bar);
  for (int f = 1; f <= 23; ++f) {
    step();
    SCOPED_TRACE(f);
    EXPECT_NEAR(shown(bar), 0.5f - (ticksBy(f, 50) - 1) * kStep, 1e-5);
    // Can be strict because a frame of 16.7 ms is longer than two ticks of 8 ms, so the fill moves
    // in every frame of the loop.
    EXPECT_LT(shown(bar), previous);
    EXPECT_TRUE(bar->isVisible());
    previous = shown(bar);
  }
}

// The new count has to start from the stored progress, 0.105, and not from the fill, which still
// shows 0.1. The old animation must stop as well, or two sets of ticks would change the same
// progress.
TEST_F(StatusBarTest, ASecondUpdateStartsFromTheProgressTheFirstReached) {
  StatusBar* bar = addBar(StatusBar::create());
  ASSERT_NE(bar, nullptr);
  restartFrames();
  bar->setProgress(0.5f, true);
  stepTo(10);  // 21 ticks done
  EXPECT_NEAR(bar->getProgress(), 21 * kStep, 1e-5);

  // A target between two ticks, so the count does not hang on the rounding of 0.105.
  restartFrames();
  bar->setProgress(0.3012f, true);
  EXPECT_EQ(bar->getNumberOfRunningActions(), 1u) << "the new animation; the first stopped";
  EXPECT_EQ(sounds(), 2);
  // From 0.105: |30.12 - 10.5| x 2 = 39.24, so 39 ticks.
  step();
  EXPECT_NEAR(shown(bar), 0.105f + 2 * kStep, 1e-5);
  const int burst = firstFrameWhere([&] { return bar->getBubbles()[0]->getScale() > 0; });
  // 39 ticks take 0.312 s, or 18.72 frames, so the burst comes in frame 19. By then the fill shows
  // 0.105 + 0.19 = 0.295.
  EXPECT_EQ(burst, frameAt(39 * 0.008));
  EXPECT_NEAR(shown(bar), 0.105f + 38 * kStep, 1e-5);
  EXPECT_EQ(bar->getProgress(), 0.3012f);
  EXPECT_FLOAT_EQ(bar->getBubbles()[0]->getPositionX(), kBarWidth * 0.3012f);
}

TEST_F(StatusBarTest, AnUpdateDuringTheFadeShowsTheBarAtFullOpacityAgain) {
  StatusBar* bar = addBar(StatusBar::create());
  ASSERT_NE(bar, nullptr);
  bar->setProgressWithOutHide(0.25f);
  restartFrames();
  bar->setProgress(0.5f, true);
  // Frame 60 is 1.0 s, 0.3 s into the fade, so the opacity is near 102. The check ensures that the
  // second update really interrupts a fade.
  stepTo(60);
  ASSERT_LT(bar->getOpacity(), 200);

  restartFrames();
  bar->setProgress(0.6f, true);
  // Checked before any step: the opacity must be reset by the call itself, otherwise the bar would
  // appear faded for a frame.
  EXPECT_EQ(bar->getOpacity(), 255);
  EXPECT_TRUE(bar->isVisible());
  step();
  EXPECT_NEAR(shown(bar), 0.5f + 2 * kStep, 1e-5);
  const int hidden = firstFrameWhere([&] { return !bar->isVisible(); });
  EXPECT_EQ(hidden, frameAt(20 * 0.008 + 0.8));
  EXPECT_EQ(bar->getProgress(), 0.6f);
}

// ---------------------------------------------------------------------------------------------
// The plain variants

TEST_F(StatusBarTest, TheVariantsWithoutBubblesRunTheSameAnimation) {
  struct Case {
    const char* name;
    std::function<StatusBar*()> make;
    size_t children;
  };
  // The child count tells the variants apart: 11 is the fill plus ten bubbles, and 1 is the fill
  // alone.
  const Case cases[] = {
      {"create", [] { return StatusBar::create(); }, 11},
      {"createWithOutBals", [] { return StatusBar::createWithOutBals(); }, 1},
      {"createWithColor",
       [] {
         return StatusBar::createWithColor({0, 128, 255});
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatusBar* bar = addBar(c.make());
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->getChildrenCount(), c.children);
    bar->setProgressWithOutHide(0.25f);
    restartFrames();
    bar->setProgress(0.5f, true);

    stepTo(12);
    // Frame 12 has 26 ticks and the fill is one behind, so it shows 0.25 + 25 x 0.005 = 0.375.
    EXPECT_NEAR(shown(bar), 0.25f + 25 * kStep, 1e-5);
    stepTo(23);
    EXPECT_NE(bar->getProgress(), 0.5f);
    stepTo(24);
    EXPECT_EQ(bar->getProgress(), 0.5f);
    EXPECT_NEAR(shown(bar), 0.495f, 1e-5);
    stepTo(42);
    EXPECT_EQ(bar->getOpacity(), 255);
    stepTo(57);
    EXPECT_NEAR(bar->getOpacity(), 128, 1);
    stepTo(72);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->getOpacity(), 255);
    EXPECT_EQ(bar->getNumberOfRunningActions(), 0u);
    bar->removeFromParent();
  }
}

TEST_F(StatusBarTest, SetProgressWithOutHideShowsTheValueAtOnceAndLeavesTheBarAsItIs) {
  struct Case {
    const char* name;
    std::function<StatusBar*()> make;
    bool visible;
  };
  const Case cases[] = {
      {"shader-cut, showing", [] { return StatusBar::createWithOutBals(); }, true},
      {"shader-cut, hidden", [] { return StatusBar::createWithOutBals(); }, false},
      {"plain, showing",
       [] {
         return StatusBar::createWithColor({255, 0, 0});
       },
       true},
      {"plain, hidden",
       [] {
         return StatusBar::createWithColor({255, 0, 0});
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatusBar* bar = addBar(c.make());
    ASSERT_NE(bar, nullptr);
    bar->setVisible(c.visible);
    // An opacity other than 255 reveals any reset, which a fully opaque bar would hide.
    bar->setOpacity(100);
    // The values go down as well as up, and each must be in place before a frame has run.
    for (float value : {0.42f, 0.1f, 1.0f}) {
      bar->setProgressWithOutHide(value);
      EXPECT_EQ(bar->getProgress(), value);
      EXPECT_EQ(shown(bar), value);
    }
    // One frame gives an action started by mistake the chance to change the visibility, opacity or
    // fill.
    step();
    EXPECT_EQ(bar->isVisible(), c.visible);
    EXPECT_EQ(bar->getOpacity(), 100);
    EXPECT_EQ(bar->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(shown(bar), 1.0f);
    bar->removeFromParent();
  }
  EXPECT_EQ(sounds(), 0);
}

TEST_F(StatusBarTest, WithoutTheProgramTheBarStillCountsItsProgress) {
  // Has to come before the bar is created, because the program is looked up in the cache while the
  // fill is set up.
  engine::ShaderCache::getInstance().removeAll();
  testing::internal::CaptureStdout();
  StatusBar* bar = addBar(StatusBar::createWithOutBals());
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_NE(bar, nullptr);
  EXPECT_NE(out.find("ShaderLinearGradientProgressBar"), std::string::npos) << out;
  // A single line break means the missing program is reported once, with no further messages.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  // With no state there is no uniform to read, so shown() cannot be used in this test and only the
  // progress is checked.
  EXPECT_EQ(bar->getFill()->getGLProgramState(), nullptr);

  restartFrames();
  bar->setProgress(0.5f, false);
  step();
  EXPECT_EQ(bar->getProgress(), 0.5f);
}

}  // namespace
