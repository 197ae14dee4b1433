// The finale: the first phase (confetti, fireworks, the full turn, the praise after 1 s), the
// second phase starting once whichever of turn and praise ends last, the finish animation and
// its sound, the talking mouth drawn at random while the pitched phrase plays, silencing with
// "LIPS", and the whole finale with sound off.
#include "finale/finale_timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_constructor.h"
#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/input/event_dispatcher.h"
#include "engine/io/settings_store.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "finale/finish_reader.h"
#include "game/finale/finale_fixture.h"

namespace finale_test {
namespace {

// The turn: 37 pictures at 1/24 s is 1.5417 s, which frame 93 (1.55 s) reaches.
constexpr int kTurnEnds = 93;
// The praise starts after 1.0 s.
constexpr int kPraiseStarts = 60;
// Four finish pictures at 0.1 s: 24 frames; then 0.5 s, 30 frames, before talking.
constexpr int kFinishFrames = 24;
constexpr int kPauseFrames = 30;

const char* const kConfetti = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>maxParticles</key><integer>10</integer>
  <key>duration</key><real>0.25</real>
  <key>emissionRate</key><real>40</real>
  <key>particleLifespan</key><real>0.5</real>
  <key>startParticleSize</key><real>8</real>
  <key>textureFileName</key><string>dot.png</string>
</dict></plist>)";

std::string finish(int lipsFrames) {
  return "<Finish><Animation interval=\"0.1\" audio=\"Bear_finish\">" +
         images(numbered("Bear_finish_", 4)) + "</Animation><Lips>" +
         images(numbered("Bear_lips_", lipsFrames)) +
         R"(</Lips><LipsAudio pitch="6" speed="15"><EN text="[Bear_voice]"/></LipsAudio>
            <DoneAudio><EN text="[Bear_praise]"/></DoneAudio></Finish>)";
}

engine::SpriteFrame* cached(const std::string& name) {
  return engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name);
}

class FinaleTimelineTest : public FinaleTest {
 protected:
  void SetUp() override {
    FinaleTest::SetUp();
    addFrames(numbered("Bear_360_", 36));
    addFrames(numbered("Bear_finish_", 4));
    addFrames(numbered("Bear_lips_", 4));
    addSound("Carousel/AUDIO/Bear_finish.mp3");
    addSound("EN/Bear_voice.wav");
    writeAsset("Shared/Confetti/Confetti.plist", kConfetti);
    writePng("Shared/Confetti/dot.png", 4, 4, {255, 255, 255, 255});
    writePng("Shared/Confetti/cnft1.png", 8, 4, {200, 40, 40, 255});
  }
  void TearDown() override {
    timeline.reset();
    FinaleTest::TearDown();
  }

  // Builds the finale of a description and starts its first phase on the stage.
  void start(const std::string& description, double praiseSeconds = 0.05) {
    addSoundOf("EN/Bear_praise.mp3", praiseSeconds);
    final360 = FinishReader::parse(description, "Bear/Finish.xml", numbered("Bear_360_", 36));
    ASSERT_NE(final360, nullptr);
    Figure* figure = FinaleTimeline::createFigure(*final360);
    ASSERT_NE(figure, nullptr);
    stage->addChild(figure);
    confetti = Confeti::init("Shared/Confetti/Confetti.plist", {"Shared/Confetti/cnft1.png"});
    stage->addChild(confetti);
    timeline = std::make_unique<FinaleTimeline>(*final360, figure);
    timeline->onSecondPhase = [this] {
      ++secondPhases;
      secondPhaseFrame = frame;
    };
    timeline->onTalking = [this] {
      ++talks;
      talkingFrame = frame;
    };
    timeline->listen(stage);
    markStart();
    run(timeline->firstPhase(confetti));
  }
  Figure* figure() const { return timeline->getFigure(); }
  bool shows(const std::string& name) const { return figure()->isFrameDisplayed(cached(name)); }
  // The frame in which a sound started, 0 if it never did; -1 if it started more than once.
  int startOf(const std::string& suffix) const {
    int at = 0;
    for (const lesson_test::Played& sound : played())
      if (sound.path.size() >= suffix.size() &&
          sound.path.compare(sound.path.size() - suffix.size(), suffix.size(), suffix) == 0)
        at = at == 0 ? sound.frame : -1;
    return at;
  }
  int postedAt(const std::string& payload) const {
    for (const Posted& event : posted("AUDIO_FINISH"))
      if (event.payload == payload) return event.frame;
    return 0;
  }
  // Index of the lips picture the figure shows, -1 for any other picture.
  int lipsShown() const {
    for (size_t i = 0; i < final360->lipsFrames.size(); ++i)
      if (figure()->isFrameDisplayed(final360->lipsFrames[i].get())) return static_cast<int>(i);
    return -1;
  }

  std::unique_ptr<Final360> final360;
  std::unique_ptr<FinaleTimeline> timeline;
  Confeti* confetti = nullptr;
  int secondPhases = 0;
  int secondPhaseFrame = 0;
  int talks = 0;
  int talkingFrame = 0;
};

TEST_F(FinaleTimelineTest, TheFigureStartsOnTheFirstTurnPictureWhereTheCharacterStands) {
  start(finish(4));
  EXPECT_TRUE(shows("Bear_360_00.png"));
  EXPECT_FLOAT_EQ(figure()->getScale(), kTextureScale);
  EXPECT_EQ(figure()->getPosition(), engine::Vec2(1120, 360));
  EXPECT_EQ(figure()->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
}

TEST_F(FinaleTimelineTest, TheFirstPhaseBurstsTurnsOnceAndPraisesAfterASecond) {
  start(finish(4));
  step();
  EXPECT_TRUE(confetti->getSystems()[0]->isActive());
  // The fireworks sound when the phase is built, before its first step.
  EXPECT_EQ(startOf("SOUND_DESIGN/FireWorks.mp3"), 0);
  stepTo(46);
  EXPECT_FALSE(shows("Bear_360_00.png"));  // half way round
  stepTo(kPraiseStarts - 1);
  EXPECT_EQ(startOf("EN/Bear_praise.mp3"), 0);
  step();
  EXPECT_EQ(startOf("EN/Bear_praise.mp3"), kPraiseStarts);
  stepTo(kTurnEnds - 1);
  EXPECT_FALSE(timeline->isTurnDone());
  EXPECT_EQ(postedAt("DONE_FINISH_AUDIO_360"), 0);
  step();
  EXPECT_EQ(postedAt("DONE_FINISH_AUDIO_360"), kTurnEnds);
  EXPECT_TRUE(shows("Bear_360_00.png"));  // facing the child again
}

struct OrderCase {
  const char* name;
  double praiseSeconds;
  bool praiseEndsFirst;
};

class FinalePhaseOrderTest : public FinaleTimelineTest,
                             public testing::WithParamInterface<OrderCase> {};

TEST_P(FinalePhaseOrderTest, TheSecondPhaseStartsOnceWhenTheLastOfTurnAndPraiseEnds) {
  start(finish(4), GetParam().praiseSeconds);
  stepTo(400);
  const int praiseEnds = postedAt("DONE_FINISH_AUDIO");
  ASSERT_GT(praiseEnds, kPraiseStarts);
  EXPECT_EQ(praiseEnds < kTurnEnds, GetParam().praiseEndsFirst);
  EXPECT_EQ(secondPhases, 1);
  EXPECT_EQ(secondPhaseFrame, GetParam().praiseEndsFirst ? kTurnEnds : praiseEnds);
  EXPECT_TRUE(timeline->hasSecondPhaseStarted());
  EXPECT_FALSE(timeline->isTurnDone());  // both marks are cleared when it starts
  EXPECT_FALSE(timeline->isPraiseDone());
  // The finish sound plays with the animation's first step, exactly once.
  EXPECT_EQ(startOf("Carousel/AUDIO/Bear_finish.mp3"), secondPhaseFrame + 1);
  EXPECT_EQ(talks, 1);
  EXPECT_EQ(talkingFrame, secondPhaseFrame + kFinishFrames + kPauseFrames);
  EXPECT_EQ(startOf("characterphrasePITCH.wav"), talkingFrame + 1);
}

INSTANTIATE_TEST_SUITE_P(Orders, FinalePhaseOrderTest,
                         testing::Values(OrderCase{"PraiseEndsBeforeTheTurn", 0.05, true},
                                         OrderCase{"PraiseEndsAfterTheTurn", 2.0, false}),
                         [](const testing::TestParamInfo<OrderCase>& info) {
                           return info.param.name;
                         });

TEST_F(FinaleTimelineTest, ALateSecondNoticeOfEitherEndStartsNothingAgain) {
  start(finish(4));
  stepTo(kTurnEnds + 1);
  ASSERT_EQ(secondPhases, 1);
  timeline->audioFinished("DONE_FINISH_AUDIO_360");
  timeline->audioFinished("DONE_FINISH_AUDIO");
  timeline->audioFinished("DONE_FINISH_AUDIO");
  EXPECT_EQ(secondPhases, 1);
}

TEST_F(FinaleTimelineTest, TheFinishAnimationShowsItsPicturesAtItsInterval) {
  start(finish(4));
  stepTo(kTurnEnds);
  for (int picture = 0; picture < 4; ++picture) {
    step();  // each picture shows from the step its 0.1 s slot begins
    EXPECT_TRUE(shows(numbered("Bear_finish_", 4)[picture])) << picture;
    stepTo(frame + 5);
  }
}

TEST_F(FinaleTimelineTest, TheMouthMovesFromClosedToARandomOpeningWhileThePhraseIsHeard) {
  addSoundOf("EN/Bear_voice.wav", 3.0);  // a long phrase, so the mouth has time to move
  start(finish(4));
  stepTo(kTurnEnds + kFinishFrames + kPauseFrames + 1);
  ASSERT_EQ(talks, 1);
  std::vector<int> seen;
  for (int i = 0; i < 60; ++i) {
    seen.push_back(lipsShown());
    step();
  }
  // Every picture is a mouth picture, each lasting 1/12 s (5 frames), and every rise from
  // closed climbs one picture at a time.
  for (size_t i = 0; i < seen.size(); ++i) {
    ASSERT_GE(seen[i], 0) << i;
    if (i > 0 && seen[i] != seen[i - 1] && seen[i] != 0) {
      EXPECT_EQ(seen[i], seen[i - 1] + 1) << i;
    }
  }
  EXPECT_EQ(seen.front(), 0);
  EXPECT_NE(std::count(seen.begin(), seen.end(), 0), static_cast<long>(seen.size()));
}

TEST_F(FinaleTimelineTest, EveryDrawOfTheMouthOpensAtLeastOnceAndStartsClosed) {
  start(finish(4));
  for (unsigned seed : {1u, 7u, 42u, 2024u}) {
    std::srand(seed);
    engine::RefPtr<engine::ActionInterval> mouth(timeline->mouthAnimation());
    ASSERT_NE(mouth, nullptr);
    auto* repeat = dynamic_cast<engine::Repeat*>(mouth.get());
    ASSERT_NE(repeat, nullptr);
    auto* animate = dynamic_cast<engine::Animate*>(repeat->getInnerAction());
    ASSERT_NE(animate, nullptr);
    const engine::Animation* animation = animate->getAnimation();
    EXPECT_FLOAT_EQ(animation->getDelayPerUnit(), 0.0833333f);
    EXPECT_NEAR(mouth->getDuration(), 2147483647.0 * animation->getDuration(), 1.0);

    // Cut the frames into movements at every closed picture.
    std::vector<std::vector<int>> movements;
    for (const engine::Animation::Frame& f : animation->getFrames()) {
      int index = -1;
      for (size_t i = 0; i < final360->lipsFrames.size(); ++i)
        if (f.spriteFrame.get() == final360->lipsFrames[i].get()) index = static_cast<int>(i);
      ASSERT_GE(index, 0);
      if (index == 0) movements.emplace_back();
      ASSERT_FALSE(movements.empty()) << "the first picture is not the closed mouth";
      movements.back().push_back(index);
    }
    ASSERT_EQ(movements.size(), 50u) << "seed " << seed;
    for (const std::vector<int>& movement : movements) {
      ASSERT_GE(movement.size(), 2u);  // opens at least to picture 1
      for (size_t i = 0; i < movement.size(); ++i)
        EXPECT_EQ(movement[i], static_cast<int>(i));
    }
  }
}

TEST_F(FinaleTimelineTest, WhenThePhraseEndsTheFigureStopsFacingTheChild) {
  start(finish(4));
  stepTo(kTurnEnds + kFinishFrames + kPauseFrames + 1);
  ASSERT_EQ(talks, 1);
  stepTo(frame + 60);  // the 0.05 s phrase, pitched and quickened, is long over
  EXPECT_GT(postedAt("LIPS"), talkingFrame);
  EXPECT_TRUE(timeline->isTalkingStopped());
  EXPECT_EQ(figure()->getNumberOfRunningActions(), 0u);
  EXPECT_TRUE(shows("Bear_360_00.png"));
}

TEST_F(FinaleTimelineTest, LipsSilencesTheCharacterMidPhrase) {
  addSoundOf("EN/Bear_voice.wav", 3.0);
  start(finish(4));
  stepTo(kTurnEnds + kFinishFrames + kPauseFrames + 12);
  ASSERT_GE(lipsShown(), 0);
  director->getEventDispatcher().dispatchCustomEvent("AUDIO_FINISH", std::string("LIPS"));
  EXPECT_TRUE(timeline->isTalkingStopped());
  EXPECT_EQ(figure()->getNumberOfRunningActions(), 0u);
  EXPECT_TRUE(shows("Bear_360_00.png"));
  stepTo(frame + 30);
  EXPECT_TRUE(shows("Bear_360_00.png"));
}

TEST_F(FinaleTimelineTest, LipsBeforeTheTalkingMeansTheCharacterNeverTalks) {
  start(finish(4));
  stepTo(kTurnEnds + 5);  // during the finish animation
  director->getEventDispatcher().dispatchCustomEvent("AUDIO_FINISH", std::string("LIPS"));
  stepTo(kTurnEnds + kFinishFrames + kPauseFrames + 30);
  EXPECT_EQ(talks, 0);
  EXPECT_EQ(startOf("characterphrasePITCH.wav"), 0);
  EXPECT_TRUE(shows("Bear_360_00.png"));
}

TEST_F(FinaleTimelineTest, WithFewerThanTwoMouthPicturesTheMouthStaysStill) {
  addSoundOf("EN/Bear_voice.wav", 3.0);
  start(finish(1));
  EXPECT_EQ(timeline->mouthAnimation(), nullptr);
  stepTo(kTurnEnds + kFinishFrames + kPauseFrames + 1);
  ASSERT_EQ(talks, 1);
  EXPECT_EQ(startOf("characterphrasePITCH.wav"), talkingFrame + 1);
  // The last finish picture stays while the phrase is heard.
  for (int i = 0; i < 30; ++i) {
    step();
    EXPECT_TRUE(shows("Bear_finish_03.png")) << i;
  }
}

TEST_F(FinaleTimelineTest, WithSoundOffTheFinaleRunsAtTheTurnsPaceAndTheMouthStops) {
  engine::SettingsStore::getInstance().setStringForKey("SOUND_ON_OFF", "!");
  start(finish(4), 2.0);
  stepTo(kPraiseStarts);
  // The praise ends as its action runs.
  EXPECT_EQ(postedAt("DONE_FINISH_AUDIO"), kPraiseStarts);
  stepTo(kTurnEnds);
  EXPECT_EQ(secondPhases, 1);
  EXPECT_EQ(secondPhaseFrame, kTurnEnds);
  stepTo(kTurnEnds + kFinishFrames + kPauseFrames + 1);
  EXPECT_EQ(talks, 1);
  // The phrase ends at once, and the mouth with it.
  EXPECT_EQ(postedAt("LIPS"), talkingFrame + 1);
  EXPECT_TRUE(timeline->isTalkingStopped());
  EXPECT_EQ(figure()->getNumberOfRunningActions(), 0u);
  EXPECT_TRUE(shows("Bear_360_00.png"));
  EXPECT_TRUE(played().empty());
}

TEST_F(FinaleTimelineTest, TheTimelineOutlivesTheDescriptionItWasMadeFrom) {
  addSoundOf("EN/Bear_voice.wav", 3.0);
  start(finish(4));
  stepTo(kTurnEnds + kFinishFrames + kPauseFrames + 10);
  final360.reset();  // the done button deletes the character configuration first
  engine::SpriteFrameCache::getInstance().removeSpriteFrames();
  director->getEventDispatcher().dispatchCustomEvent("AUDIO_FINISH", std::string("LIPS"));
  EXPECT_EQ(figure()->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(figure()->getSpriteFrame()->getTexture() != nullptr, true);
}

}  // namespace
}  // namespace finale_test
