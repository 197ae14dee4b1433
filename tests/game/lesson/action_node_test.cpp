// Action steps: the layers and timing of every component, which cross-fades make a sound, the
// hands' placement, mirroring and rotation, and where the held piece sits inside the hands.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/parameters.h"
#include "game/lesson/lesson_fixture.h"
#include "lesson/action_node.h"
#include "lesson/player.h"
#include "support/skinned_model_fixture.h"

namespace lesson_test {
namespace {

// Builds an ActionNode from Options and a list of Conversions, hands it the state left by the step
// before, and checks the PNode that getPNode returns. Component 0 is the piece held in the
// record's hands; the others are the copies in newSprites, where copy i sits at index i - 1.
// Layout checks read the record as it is, while timing and sound checks run its action on a clock
// of 60 steps a second, so that 1.5 s is step 90.
struct Options {
  std::string actionType;
  // Length of each copy's cross-fade and also the base of the stagger: copy 1 waits 0.4 times this
  // longer, copy 2 0.8 times.
  float alphaTimeForCopy = 1.25f;
  float handRotate = 0;
  float offsetX = 0;
  float offsetY = 0;
  bool handMirroring = false;
  bool needRepeatAudio = true;
  std::string audioText;
  std::string tag;
};

// One cross-fade for the components, with images[i] as the picture that component i ends on. start
// and alpha time the held piece; copies wait startForCopy and take their length from
// Options::alphaTimeForCopy.
std::unique_ptr<Conversion> conversionOf(std::vector<std::string> images, float start = 0.25f,
                                         float alpha = 0.5f, float startForCopy = 0.5f) {
  auto c = std::make_unique<Conversion>();
  c->startAlphaTime = start;
  c->alphaTime = alpha;
  c->startAlphaTimeForCopy = startForCopy;
  c->images = std::move(images);
  return c;
}

std::unique_ptr<ActionNode> actionOf(const Options& o,
                                     std::vector<std::unique_ptr<Conversion>> conversions) {
  return std::make_unique<ActionNode>(
      "HEAD", o.actionType, 0, o.alphaTimeForCopy, o.handRotate, o.offsetX, o.offsetY, false,
      o.handMirroring, o.needRepeatAudio, std::move(conversions), "white.png", o.audioText, o.tag);
}

std::unique_ptr<ActionNode> threeComponents(const Options& o = {}) {
  std::vector<std::unique_ptr<Conversion>> conversions;
  conversions.push_back(conversionOf({"a0.png", "a1.png", "a2.png"}));
  return actionOf(o, std::move(conversions));
}

GPNode start() {
  GPNode g;
  g.state = FinalState::start();
  g.afterDisappearance = true;
  return g;
}

// Layer 0 is the picture faded from and layer k + 1 belongs to cross-fade k, so the names come in
// the order of appearance.
std::vector<std::string> layerNames(const AlphaSprite* sprite) {
  std::vector<std::string> names;
  for (const Part* layer : sprite->layers)
    names.push_back(layer->frameName);
  return names;
}

// Needs hands with a Part node, since getPartNode() is null without one. A first child of another
// type gives null.
AlphaSprite* heldPiece(const PNode& record) {
  return dynamic_cast<AlphaSprite*>(record.hands->getPartNode()->getChildren().at(0));
}

class ActionStepTest : public LessonTest {
 protected:
  void SetUp() override {
    LessonTest::SetUp();
    for (const char* frame : {"a0.png", "a1.png", "a2.png", "b0.png", "b1.png", "b2.png"})
      addFrame(frame);
  }
  // Counts over the whole test, so a test that runs several actions has to subtract the earlier
  // plays.
  int count(const std::string& path) const {
    const std::vector<Played> sounds = played();
    return static_cast<int>(std::count_if(sounds.begin(), sounds.end(),
                                          [&](const Played& p) { return p.path == path; }));
  }
};

TEST_F(ActionStepTest, ComponentsFadeFromWhiteAfterTheStart) {
  auto node = threeComponents();
  const PNode record = node->getPNode(start());
  EXPECT_FALSE(record.isDisappearance);
  EXPECT_EQ(record.partType, "HEAD");
  EXPECT_EQ(layerNames(heldPiece(record)), (std::vector<std::string>{"white.png", "a0.png"}));
  ASSERT_EQ(record.newSprites.size(), 2u);
  EXPECT_EQ(layerNames(record.newSprites[0]), (std::vector<std::string>{"white.png", "a1.png"}));
  EXPECT_EQ(layerNames(record.newSprites[1]), (std::vector<std::string>{"white.png", "a2.png"}));
  for (int i = 1; i <= 2; ++i) {
    const AlphaSprite* copy = record.newSprites[i - 1];
    EXPECT_EQ(copy->getScale(), kTextureScale);
    EXPECT_EQ(copy->getPosition(), Parameters::getPositionForFigureComponent(i, 3, ""));
    EXPECT_EQ(copy->getGlobalZOrder(), -1);
    EXPECT_EQ(copy->layers[1]->getGlobalZOrder(), -1);
  }
}

TEST_F(ActionStepTest, AfterAnActionEachComponentStartsFromItsPreviousImage) {
  auto node = threeComponents();
  GPNode g;
  // One entry more than this step has components: component i takes entry i. The white picture is
  // in the state too, but must not become a layer.
  g.state = {{"b0.png", "b1.png", "b2.png", "b2.png"}, "white.png", ""};
  g.afterDisappearance = false;
  const PNode record = node->getPNode(g);
  EXPECT_EQ(layerNames(heldPiece(record)), (std::vector<std::string>{"b0.png", "a0.png"}));
  EXPECT_EQ(layerNames(record.newSprites[0]), (std::vector<std::string>{"b1.png", "a1.png"}));
  EXPECT_EQ(layerNames(record.newSprites[1]), (std::vector<std::string>{"b2.png", "a2.png"}));
}

TEST_F(ActionStepTest, CopiesAreStaggeredOnlyInTheirFirstCrossFade) {
  std::vector<std::unique_ptr<Conversion>> conversions;
  conversions.push_back(conversionOf({"a0.png", "a1.png", "a2.png"}, 0.25f, 0.5f, 0.5f));
  conversions.push_back(conversionOf({"b0.png", "b1.png", "b2.png"}, 1.0f, 0.75f, 0.25f));
  auto node = actionOf({}, std::move(conversions));

  auto expectIntervals = [&](int i, std::vector<Intervals> expected) {
    const std::vector<Intervals> got = node->intervalsFor(i);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_FLOAT_EQ(got[k].delay, expected[k].delay) << "component " << i << " fade " << k;
      EXPECT_FLOAT_EQ(got[k].duration, expected[k].duration) << "component " << i << " fade " << k;
    }
  };
  // The held piece uses each conversion's own start and length. A delay counts from the end of the
  // fade before it, not from the start of the step.
  expectIntervals(0, {{0.25f, 0.5f}, {1.0f, 0.75f}});
  // The first delay is 0.5 + 0.4 × 1.25 = 1.0 s. The second is the plain 0.25 s, since the copies
  // are already apart, and the fade lasts 1.25 s, not the conversion's 0.75 s.
  expectIntervals(1, {{0.5f + 0.4f * 1.25f, 1.25f}, {0.25f, 1.25f}});
  expectIntervals(2, {{0.5f + 0.8f * 1.25f, 1.25f}, {0.25f, 1.25f}});

  // On the timeline: copy 2's first cross-fade starts at 1.5 s, its second 0.25 s after the
  // first ends (2.75 s + 0.25 s = 3.0 s).
  const PNode record = node->getPNode(start());
  const AlphaSprite* copy2 = record.newSprites[1];
  run(record.action);
  // Step 89 is 1.48 s, just before the fade begins, and step 92 is 1.53 s, just after; the margin
  // absorbs rounding.
  stepTo(89);
  EXPECT_EQ(copy2->layers[1]->getOpacity(), 0);
  stepTo(92);
  EXPECT_GT(copy2->layers[1]->getOpacity(), 0);
  // At 2.98 s the first fade, which ended at 2.75 s, is complete and the second has not begun.
  stepTo(179);
  EXPECT_EQ(copy2->layers[1]->getOpacity(), 255);
  EXPECT_EQ(copy2->layers[2]->getOpacity(), 0);
  stepTo(182);
  EXPECT_GT(copy2->layers[2]->getOpacity(), 0);
  // The held piece: 0.25 s wait, 0.5 s fade, 1.0 s wait, then its second fade at 1.75 s.
  const AlphaSprite* held = heldPiece(record);
  EXPECT_EQ(held->layers[2]->getOpacity(), 255);
}

struct SoundCase {
  const char* actionType;
  bool needRepeatAudio;
  int appearSounds;
  const char* handsSound;  // nullptr: none
};

class CrossFadeSounds : public ActionStepTest, public ::testing::WithParamInterface<SoundCase> {};

// The held piece cross-fades too but makes no appear sound, so three components give at most two.
TEST_P(CrossFadeSounds, OnlyTheCopiesMayPlayAppear) {
  const SoundCase& c = GetParam();
  Options o;
  o.actionType = c.actionType;
  o.needRepeatAudio = c.needRepeatAudio;
  auto node = threeComponents(o);
  run(node->getPNode(start()).action);
  stepTo(240);
  EXPECT_EQ(count("SOUND_DESIGN/appear.mp3"), c.appearSounds);
  const std::vector<Played> sounds = played();
  // Whatever is not an expected appear sound counts as the hands' sound, so a stray sound fails
  // here. This relies on the options having no narration.
  const int handSounds = static_cast<int>(sounds.size()) - c.appearSounds;
  EXPECT_EQ(handSounds, c.handsSound ? 1 : 0);
  if (c.handsSound) {
    EXPECT_EQ(count(c.handsSound), 1);
  }
}

// The hands' sound plays with needRepeatAudio off as well, and roll in small letters finds
// ROLL.mp3. EMPTY silences the copies even with needRepeatAudio on.
INSTANTIATE_TEST_SUITE_P(Rules, CrossFadeSounds,
                         ::testing::Values(SoundCase{"", true, 2, nullptr},
                                           SoundCase{"", false, 0, nullptr},
                                           SoundCase{"roll", true, 2, "SOUND_DESIGN/ROLL.mp3"},
                                           SoundCase{"ROLL", false, 0, "SOUND_DESIGN/ROLL.mp3"},
                                           SoundCase{"EMPTY", true, 0, "SOUND_DESIGN/EMPTY.mp3"}),
                         RowName());

TEST_F(ActionStepTest, TheCopiesSoundAsTheirCrossFadesStart) {
  auto node = threeComponents();
  run(node->getPNode(start()).action);
  stepTo(240);
  // Copy 1 at 0.5 + 0.5 s, copy 2 at 0.5 + 1.0 s (stagger 0.4 × 1.25 s).
  EXPECT_EQ(played(), (std::vector<Played>{{"SOUND_DESIGN/appear.mp3", 60},
                                           {"SOUND_DESIGN/appear.mp3", 90}}));
}

TEST_F(ActionStepTest, TheNarrationPlaysOnlyAtNormalSpeed) {
  for (const float boost : {1.0f, 3.0f}) {
    Parameters::getInstance()->boost = boost;
    Options o;
    o.audioText = "[hello]";
    auto node = threeComponents(o);
    // The log still holds the plays of the pass before, so only the difference belongs to this
    // one.
    const int before = count("EN/hello.mp3");
    run(node->getPNode(start()).action);
    stepTo(3);
    EXPECT_EQ(count("EN/hello.mp3") - before, boost == 1.0f ? 1 : 0) << "boost " << boost;
  }
}

TEST_F(ActionStepTest, HandsAreHiddenUntilTheirActionShowsThem) {
  for (const char* type : {"", "ROLL"}) {
    Options o;
    o.actionType = type;
    auto node = threeComponents(o);
    const PNode record = node->getPNode(start());
    ASSERT_TRUE(record.hands);
    // getPNode only prepares the hands; the first step of the action makes them visible, with or
    // without a model.
    EXPECT_FALSE(record.hands->isVisible()) << type;
    run(record.action);
    step();
    EXPECT_TRUE(record.hands->isVisible()) << type;
  }
}

TEST_F(ActionStepTest, AnEmptyTypeUsesThePlainHandsAndAModelTypeLoadsTheModel) {
  auto plain = threeComponents();
  const PNode plainRecord = plain->getPNode(start());
  EXPECT_FALSE(plainRecord.hands->hasModel());
  EXPECT_EQ(plainRecord.hands->modelPath, "");

  Options o;
  o.actionType = "roll";
  auto model = threeComponents(o);
  const PNode modelRecord = model->getPNode(start());
  EXPECT_TRUE(modelRecord.hands->hasModel());
  EXPECT_EQ(modelRecord.hands->modelPath, "Shared/GUI/Hands/hands_ROLL.c3b");
  EXPECT_NE(heldPiece(modelRecord), nullptr);  // on the model's own "Part" node
}

TEST_F(ActionStepTest, AModelThatWillNotLoadLeavesPlainHandsHoldingThePiece) {
  Options o;
  o.actionType = "NOSUCH";
  auto node = threeComponents(o);
  ::testing::internal::CaptureStderr();
  // The model is loaded inside this call, so the capture has to surround it to catch the message.
  const PNode record = node->getPNode(start());
  const std::string output = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(output.find("hands_NOSUCH.c3b"), std::string::npos) << output;
  ASSERT_TRUE(record.hands);
  EXPECT_FALSE(record.hands->hasModel());
  EXPECT_EQ(layerNames(heldPiece(record)), (std::vector<std::string>{"white.png", "a0.png"}));
}

// Without a "Part" node the piece has nowhere to sit; the step still plays, and one line (once
// for the model, not at every step) says why the piece is missing.
TEST_F(ActionStepTest, HandsWithoutAPartNodeSaySoOnce) {
  std::string model = testing_support::SkinnedChainModel().json();
  const std::string named = "\"Part\"";  // the only node of that name
  ASSERT_NE(model.find(named), std::string::npos);
  // Renames the node and leaves the rest intact, so the model still loads and only the lookup of
  // Part fails.
  model.replace(model.find(named), named.size(), "\"Tip\"");
  writeAsset("Shared/GUI/Hands/hands_NOPART.c3b", model);
  addSound("SOUND_DESIGN/NOPART.mp3");

  Options o;
  o.actionType = "NOPART";
  std::string output;
  for (int stepNumber = 0; stepNumber < 2; ++stepNumber) {
    // A new node in each pass: that the line was already printed has to be remembered outside the
    // ActionNode.
    auto node = threeComponents(o);
    ::testing::internal::CaptureStdout();
    const PNode record = node->getPNode(start());
    output += ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(record.hands);
    EXPECT_TRUE(record.hands->hasModel());
    EXPECT_EQ(record.hands->getPartNode(), nullptr);
    EXPECT_EQ(record.newSprites.size(), 2u) << "the other components are still laid out";
  }
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
  EXPECT_NE(output.find("hands_NOPART.c3b"), std::string::npos) << output;
  EXPECT_NE(output.find("\"Part\""), std::string::npos) << output;
}

// pieceX and pieceY are in the coordinates of the Part node, so they are values before the hands'
// own scale, rotation and mirroring apply.
struct PlacementCase {
  float handRotate;
  float offsetX;
  float offsetY;
  bool mirror;
  float pieceX;  // the held piece inside the hands' "Part" node
  float pieceY;
};

class HandPlacement : public ActionStepTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(HandPlacement, HandsStandAtTheOffsetAndThePieceAtItsOpposite) {
  const PlacementCase& c = GetParam();
  Options o;
  o.handRotate = c.handRotate;
  o.offsetX = c.offsetX;
  o.offsetY = c.offsetY;
  o.handMirroring = c.mirror;
  auto node = threeComponents(o);
  const PNode record = node->getPNode(start());
  const Hands& hands = *record.hands;

  const engine::Vec2 place = Parameters::getPositionForFigureComponent(0, 3, "");
  EXPECT_FLOAT_EQ(hands.getPositionX(), place.x + c.offsetX * kLayoutScale);
  EXPECT_FLOAT_EQ(hands.getPositionY(), place.y + c.offsetY * kLayoutScale);
  EXPECT_FLOAT_EQ(hands.getRotation(), c.handRotate);
  EXPECT_FLOAT_EQ(hands.getScaleX(), (c.mirror ? -1 : 1) * kLayoutScale / 1.5f);
  EXPECT_FLOAT_EQ(hands.getScaleY(), kLayoutScale / 1.5f);
  EXPECT_EQ(hands.mirror, c.mirror);
  EXPECT_EQ(hands.offsetX, c.offsetX);
  EXPECT_EQ(hands.offsetY, c.offsetY);

  const AlphaSprite& piece = *heldPiece(record);
  // With c and s the cosine and sine of the rotation, the piece sits at about -1.5 × (c·offsetX -
  // s·offsetY, s·offsetX + c·offsetY), and mirroring flips x. The 1.5 undoes the hands' scale of
  // layoutScale / 1.5 and the inverse rotation undoes theirs, so the hands' offset cancels out.
  EXPECT_NEAR(piece.getPositionX(), c.pieceX, 1e-3);
  EXPECT_NEAR(piece.getPositionY(), c.pieceY, 1e-3);
  // Undoes the hands' rotation. Under a mirror a turn runs the other way, so the sign changes.
  EXPECT_FLOAT_EQ(piece.getRotation(), c.mirror ? c.handRotate : -c.handRotate);
  // Multiplied by the hands' own negative x scale this is positive again, so mirrored hands hold
  // an unmirrored picture.
  EXPECT_FLOAT_EQ(piece.getScaleX(), c.mirror ? -3.0f : 3.0f);  // textureScale / (S / 1.5)
  EXPECT_FLOAT_EQ(piece.getScaleY(), 3.0f);
}

// Offset 30 without rotation gives -1.5 × 30 = -45. At 90° the offsets 30 and 10 give -1.5 × (-10,
// 30) = (15, -45), and at -45° offset 20 gives -1.5 × (14.14, -14.14) = (-21.21, 21.21). The small
// surplus in 45.00045 lies within the tolerance of 1e-3.
INSTANTIATE_TEST_SUITE_P(Offsets, HandPlacement,
                         ::testing::Values(PlacementCase{0, 30, 0, false, -45.00045f, 0},
                                           PlacementCase{0, 30, 0, true, 45.00045f, 0},
                                           PlacementCase{0, 0, -20, false, 0, 30.0003f},
                                           // a = 90°: dx = offsetY, dy = −offsetX
                                           PlacementCase{90, 30, 10, false, 15.00015f, -45.00045f},
                                           PlacementCase{90, 30, 10, true, -15.00015f, -45.00045f},
                                           // a = −45°: c = s' = 0.7071, s = −0.7071
                                           PlacementCase{-45, 20, 0, false, -21.2134f, 21.2134f}),
                         RowName());

}  // namespace
}  // namespace lesson_test
