// The narration each kind of step hands to the audio sequencer: an Action speaks with the
// comment "CLAY_AUDIO", a joining step with "" (the comment is what "AUDIO_FINISH" carries to
// whoever waits for it). With sound on the narration is heard and its end is posted once; with
// sound off nothing is heard and the same comment is posted in the frame the step speaks (the
// sound effects then post theirs as well, as every audio action does with sound off).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/parameters.h"
#include "engine/input/event_custom.h"
#include "engine/input/event_dispatcher.h"
#include "engine/io/settings_store.h"
#include "game/lesson/lesson_fixture.h"
#include "lesson/action_node.h"
#include "lesson/disappearance.h"

namespace lesson_test {
namespace {

struct Finished {
  std::string comment;
  int frame;
  bool operator==(const Finished&) const = default;
};

void PrintTo(const Finished& f, std::ostream* out) {
  *out << "\"" << f.comment << "\" in frame " << f.frame;
}

enum class Kind { Action, Join };

struct NarrationCase {
  const char* name;
  Kind kind;
  bool soundOn;
  const char* comment;
  // Every comment posted, in order: with sound off the flight's sound effect ("HANDS") posts
  // its own end too, which a listener waiting for the narration's comment must pass over.
  std::vector<std::string> posted;
};

class StepNarration : public LessonTest, public ::testing::WithParamInterface<NarrationCase> {
 protected:
  void SetUp() override {
    LessonTest::SetUp();
    for (const char* frame : {"a0.png", "f0.png", "f1.png", "piece.png"})
      addFrame(frame);
    director->getEventDispatcher().addCustomEventListener(
        "AUDIO_FINISH", [this](engine::EventCustom* event) {
          const std::string* comment = event->getString();
          finished.push_back({comment ? *comment : "(no string payload)", frame});
        });
  }

  // The record of a one-step lesson of this kind, narrating "[hello]".
  PNode record(Kind kind) {
    if (kind == Kind::Action) {
      std::vector<std::unique_ptr<Conversion>> conversions;
      conversions.push_back(std::make_unique<Conversion>());
      conversions.back()->images = {"a0.png"};
      step = std::make_unique<ActionNode>("HEAD", "", 0, 0, 0, 0, 0, false, false, true,
                                          std::move(conversions), "white.png", "[hello]", "");
      GPNode g;
      g.state = FinalState::start();
      g.afterDisappearance = true;
      return step->getPNode(g);
    }
    std::vector<std::unique_ptr<DisappearanceComponent>> components;
    components.push_back(std::make_unique<DisappearanceComponent>(
        "a", 0.5f, 0.25f, std::vector<std::string>{"f0.png", "f1.png"}, false, 0, 1, 0, 0, false,
        "", 0.2f));
    step = std::make_unique<Disappearance>(std::move(components), "HEAD", "[hello]");
    GPNode g;
    AlphaSprite* piece = AlphaSprite::createWithSpriteFrameName("piece.png");
    stage->addChild(piece);
    g.sprites.push_back(engine::RefPtr<AlphaSprite>(piece));
    g.state.images.push_back("piece.png");
    g.figure = Figure::createWithSpriteFrameName("white.png");
    stage->addChild(g.figure);
    return step->getPNode(g);
  }

  std::unique_ptr<PlayerNode> step;
  std::vector<Finished> finished;
};

TEST_P(StepNarration, CarriesItsCommentWithSoundOnAndOff) {
  const NarrationCase& c = GetParam();
  engine::SettingsStore::getInstance().setStringForKey("SOUND_ON_OFF", c.soundOn ? "" : "!");
  run(record(c.kind).action);
  stepTo(120);

  std::vector<std::string> narration;
  int heardIn = 0;
  for (const Played& p : played())
    if (p.path == "EN/hello.mp3") {
      narration.push_back(p.path);
      heardIn = p.frame;
    }
  ASSERT_EQ(narration.size(), c.soundOn ? 1u : 0u);
  std::vector<std::string> comments;
  for (const Finished& f : finished)
    comments.push_back(f.comment);
  ASSERT_EQ(comments, c.posted) << ::testing::PrintToString(finished);
  EXPECT_EQ(finished[0].comment, c.comment) << "the narration's end comes first";
  if (c.soundOn) {
    // The 0.05 s phrase ends in the fourth frame after the one it starts in.
    EXPECT_EQ(heardIn, 1);
    EXPECT_EQ(finished[0].frame, heardIn + 3);
  } else {
    EXPECT_EQ(finished[0].frame, 1) << "posted as the step speaks";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StepNarration,
    ::testing::Values(
        NarrationCase{"ActionWithSound", Kind::Action, true, "CLAY_AUDIO", {"CLAY_AUDIO"}},
        NarrationCase{"ActionWithoutSound", Kind::Action, false, "CLAY_AUDIO", {"CLAY_AUDIO"}},
        NarrationCase{"JoinWithSound", Kind::Join, true, "", {""}},
        NarrationCase{"JoinWithoutSound", Kind::Join, false, "", {"", "HANDS"}}),
    [](const ::testing::TestParamInfo<NarrationCase>& info) { return info.param.name; });

}  // namespace
}  // namespace lesson_test
