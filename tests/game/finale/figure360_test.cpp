// The 360-degree view: what reading "360.xml" builds (frames, parts, call-outs, the fit
// factor), turning through the frames with wrapping and the click, the parts' fly-in and
// fly-out, and what bad descriptions leave behind.
#include "finale/figure360.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "audio/audio_constructor.h"
#include "engine/nodes/draw_node.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "game/finale/finale_fixture.h"
#include "lesson/current_animal_config.h"

namespace finale_test {
namespace {

// Bear stands at (W - F/2, H/2) = (1120, 360); the layout origin is (W/4, H/2) = (370, 360).
const char* const kParts = R"(
  <Parts360 scale="0.8" height="HEIGHT">
    <Part360 x="-120" y="100" delay="3" time="0.4" partName="BEAR_HEAD" rotate="15">
      <img src="Bear_part00.png"/>
      <Frame><Rectangle x1="-200.7" y1="50" x2="-40" y2="150">
        <Anchor x="0" y="1"/>
        <Line><Point x="-40" y="100"/><Point x="40.9" y="100.8"/></Line>
      </Rectangle></Frame>
    </Part360>
    <Part360 x="-120" y="-100" time="0.2" partName="BEAR_BODY">
      <img src="Bear_part01.png"/>
    </Part360>
  </Parts360>)";

// The search is case-sensitive, so it finds the placeholder and not the height attribute's name in
// front of it.
std::string parts(const std::string& height) {
  std::string xml = kParts;
  xml.replace(xml.find("HEIGHT"), 6, height);
  return xml;
}

class Figure360Test : public FinaleTest {
 protected:
  void SetUp() override {
    FinaleTest::SetUp();
    // A part whose picture is not registered is left out of the view, so the tests that use kParts
    // depend on these two names.
    addFrames({"Bear_part00.png", "Bear_part01.png"});
  }
  // Adds the view's nodes to the stage, as the modelling scene does.
  void attach(const Figure360& view) {
    for (engine::Node* node : view.getNodes())
      stage->addChild(node);
  }
  // Adds up booleans, so the result is the number of frames shown at the same time; while turning
  // it has to be 1.
  static int visibleFrames(const Figure360& view) {
    int n = 0;
    for (const auto& frame : view.getFrames())
      n += frame->isVisible();
    return n;
  }
  // Counts the clicks started so far, including those cut off since, so the number only grows
  // within a test.
  int clicks() const {
    int n = 0;
    for (const lesson_test::Played& sound : played())
      n += sound.path == "SOUND_DESIGN/360_v1.wav";
    return n;
  }
};

TEST_F(Figure360Test, EveryPictureBecomesAHiddenFigurePlacedLikeTheCharacter) {
  write360(mode360(3));
  // The constructor reads the description, so the file has to be written before the view is
  // created.
  Figure360 view;
  ASSERT_EQ(view.getFrames().size(), 3u);
  EXPECT_TRUE(view.canShow());
  EXPECT_EQ(view.getMainFigureImage(), "Bear_360_00.png");
  for (size_t i = 0; i < 3; ++i) {
    const Figure* frame = view.getFrames()[i].get();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FLOAT_EQ(frame->getScale(), kTextureScale);
    EXPECT_EQ(frame->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_EQ(frame->getPosition(), engine::Vec2(1120, 360));
    EXPECT_EQ(frame->getSpriteFrame(), engine::SpriteFrameCache::getInstance().getSpriteFrameByName(
                                           numbered("Bear_360_", 3)[i]));
  }
  // Frame 0 is current although none is visible yet: the first showWithIndex(0) has to show it
  // without a change of index.
  EXPECT_EQ(view.getCurrentFrame(), 0);
  EXPECT_FALSE(view.isPartsShown());
}

TEST_F(Figure360Test, PartsWaitOffScreenLeftAndKnowWhereAndWhenToFly) {
  write360(mode360(1, parts("1000")));  // 1000 · g = 500 fits 0.9 · H = 648: k = 1
  Figure360 view;
  ASSERT_EQ(view.getParts().size(), 2u);
  const Part360& head = *view.getParts()[0];
  // Design units are scaled by 0.5 around the layout origin: 370 - 120 · 0.5 = 310 and 360 + 100 ·
  // 0.5 = 410. The part waits at x = -400 on the same height, so its flight is horizontal.
  EXPECT_EQ(head.getTarget(), engine::Vec2(370 - 60, 360 + 50));
  EXPECT_EQ(head.getSprite()->getPosition(), engine::Vec2(-400, 410));
  EXPECT_FLOAT_EQ(head.getSprite()->getScale(), 0.8f * kTextureScale);
  EXPECT_FLOAT_EQ(head.getSprite()->getRotation(), 15);
  EXPECT_EQ(head.getSprite()->frameName, "Bear_part00.png");
  EXPECT_FLOAT_EQ(head.getDelay(), 0.5f);  // "3" sixths of a second
  EXPECT_FLOAT_EQ(head.getTime(), 0.4f);
  EXPECT_EQ(head.getFrame()->getPartName(), "BEAR_HEAD");

  const Part360& body = *view.getParts()[1];
  EXPECT_EQ(body.getTarget(), engine::Vec2(310, 310));
  EXPECT_FLOAT_EQ(body.getSprite()->getRotation(), 0);  // missing numbers read as 0
  EXPECT_FLOAT_EQ(body.getDelay(), 0);
}

TEST_F(Figure360Test, TheCallOutIsFourSidesTheLeaderLineAndTheNameAtItsEnd) {
  write360(mode360(1, parts("1000")));
  Figure360 view;
  const Frame360& head = *view.getParts()[0]->getFrame();
  engine::Layer* layer = head.getLayer();
  EXPECT_EQ(layer->getContentSize(), engine::Size(kWidth, kHeight));
  // Four sides, one leader segment for the two points, then the label.
  ASSERT_EQ(layer->getChildrenCount(), 6u);
  for (size_t i = 0; i < 5; ++i)
    EXPECT_NE(dynamic_cast<engine::DrawNode*>(layer->getChildren()[i]), nullptr) << i;
  engine::Label* label = head.getLabel();
  EXPECT_EQ(layer->getChildren()[5], label);
  EXPECT_EQ(label->getString(), "BEAR_HEAD");  // no string table: the key itself
  EXPECT_FLOAT_EQ(label->getScale(), kLayoutScale);
  EXPECT_EQ(label->getColor(), (engine::Color3B{30, 141, 143}));
  EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0, 1));
  EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
  EXPECT_EQ(label->getVerticalAlignment(), engine::TextVAlignment::BOTTOM);
  EXPECT_EQ(label->getTTFConfig().fontSize, 78);
  // The last point (40, 100) after truncation, lowered by 20 design units.
  EXPECT_EQ(label->getPosition(), engine::Vec2(370 + 20, 360 + 40));

  // No point: no leader, and the label keeps its default place.
  const Frame360& body = *view.getParts()[1]->getFrame();
  // This part has no Frame element, yet it still gets a call-out with four sides and a label. Code
  // that uses getFrame() on a part therefore finds one here too.
  EXPECT_EQ(body.getLayer()->getChildrenCount(), 5u);
  EXPECT_EQ(body.getLabel()->getPosition(), engine::Vec2(0, 0));
}

TEST_F(Figure360Test, ASinglePointDrawsNoLeaderButPlacesTheName) {
  write360(mode360(1, R"(<Parts360><Part360 partName="P"><img src="Bear_part00.png"/>
      <Frame><Rectangle><Line><Point x="10" y="-30"/></Line></Rectangle></Frame>
      </Part360></Parts360>)"));
  Figure360 view;
  const Frame360& frame = *view.getParts()[0]->getFrame();
  // Leader segments join neighbouring points, so n points give n - 1 segments: none here, which
  // leaves the four sides and the label.
  EXPECT_EQ(frame.getLayer()->getChildrenCount(), 5u);
  // x is 10 · 0.5 = 5 and y is (-30 - 20) · 0.5 = -25. The description gives no height, and the
  // position shows that nothing is shrunk in that case.
  EXPECT_EQ(frame.getLabel()->getPosition(), engine::Vec2(370 + 5, 360 - 25));
}

TEST_F(Figure360Test, ATallLayoutShrinksPlacesSpritesAndCallOutsByOneFactor) {
  write360(mode360(1, parts("2000")));  // 2000 · g = 1000 > 648: k = 0.648
  Figure360 view;
  // The layout may take up at most 0.9 of the view's height: 648 / 1000 = 0.648. The factor
  // multiplies design offsets from the origin, not the origin itself, so the head's target is 370
  // - 60 · 0.648 = 331.12 across and 360 + 50 · 0.648 = 392.4 up.
  const float k = 0.9f * kHeight / (2000 * kLayoutScale);
  const Part360& head = *view.getParts()[0];
  EXPECT_FLOAT_EQ(head.getTarget().x, 370 - 120 * kLayoutScale * k);
  EXPECT_FLOAT_EQ(head.getTarget().y, 360 + 100 * kLayoutScale * k);
  EXPECT_FLOAT_EQ(head.getSprite()->getScale(), 0.8f * k * kTextureScale);
  EXPECT_FLOAT_EQ(head.getFrame()->getLabel()->getPosition().x, 370 + 40 * kLayoutScale * k);
  // The 80 is 100 less the drop of 20, so the drop shrinks with everything else: 80 · 0.5 · 0.648
  // = 25.92 above the origin.
  EXPECT_FLOAT_EQ(head.getFrame()->getLabel()->getPosition().y, 360 + 80 * kLayoutScale * k);
}

TEST_F(Figure360Test, GetNodesGivesFramesThenEachPartAndItsHiddenCallOut) {
  write360(mode360(2, parts("1000")));
  Figure360 view;
  const std::vector<engine::Node*> nodes = view.getNodes();
  const auto& p = view.getParts();
  const std::vector<engine::Node*> expected = {
      view.getFrames()[0].get(),    view.getFrames()[1].get(), p[0]->getSprite(),
      p[0]->getFrame()->getLayer(), p[1]->getSprite(),         p[1]->getFrame()->getLayer()};
  // Compares pointers in order, so both the set of nodes and their sequence matter. attach() adds
  // them to the stage in this same sequence.
  EXPECT_EQ(nodes, expected);
  EXPECT_FALSE(p[0]->getFrame()->getLayer()->isVisible());
  EXPECT_FALSE(p[1]->getFrame()->getLayer()->isVisible());
}

struct WrapCase {
  int index;
  int shown;
};

// Derives from the plain fixture as well as the parameter interface, so the helpers above stay
// available to the parameterised test.
class Figure360WrapTest : public Figure360Test, public testing::WithParamInterface<WrapCase> {};

TEST_P(Figure360WrapTest, TheIndexWrapsIntoTheFrameRange) {
  write360(mode360(36));
  Figure360 view;
  view.showWithIndex(GetParam().index);
  EXPECT_EQ(view.getCurrentFrame(), GetParam().shown);
  EXPECT_TRUE(view.getFrames()[GetParam().shown]->isVisible());
  EXPECT_EQ(visibleFrames(view), 1);
}

// The rule is (i % 36 + 36) % 36. In C++ the remainder takes the sign of the dividend, so -37
// gives -1, then 35. INT_MIN leaves -20 and ends at 16, INT_MAX gives 19. Adding 36 after the
// first remainder rather than looping or negating keeps INT_MIN from overflowing.
INSTANTIATE_TEST_SUITE_P(Indices, Figure360WrapTest,
                         testing::Values(WrapCase{0, 0}, WrapCase{5, 5}, WrapCase{-1, 35},
                                         WrapCase{37, 1}, WrapCase{36, 0}, WrapCase{-36, 0},
                                         WrapCase{-37, 35}, WrapCase{-73, 35},
                                         WrapCase{INT_MAX, INT_MAX % 36},
                                         WrapCase{INT_MIN, (INT_MIN % 36 + 36) % 36}),
                         lesson_test::RowName());

TEST_F(Figure360Test, OnlyAChangedFrameClicksAndEachClickCutsOffTheLast) {
  write360(mode360(36));
  Figure360 view;
  view.showWithIndex(0);  // frame 0 is already current
  step();
  EXPECT_EQ(clicks(), 0);
  view.showWithIndex(3);
  step();
  EXPECT_EQ(clicks(), 1);
  view.showWithIndex(39);  // wraps to 3: the same frame, no click
  step();
  EXPECT_EQ(clicks(), 1);
  // Wraps to 35, which differs from the current 3, so this turn does click.
  view.showWithIndex(-1);
  step();
  EXPECT_EQ(clicks(), 2);
  // The second click stopped the first: only the newest may still be playing.
  EXPECT_EQ(AudioConstructor::q360.size(), 1u);
  EXPECT_EQ(visibleFrames(view), 1);
}

TEST_F(Figure360Test, CancelShowingHidesTheFrameAndStartsOverAtZero) {
  write360(mode360(36));
  Figure360 view;
  view.showWithIndex(10);
  view.cancelShowing();
  EXPECT_EQ(visibleFrames(view), 0);
  EXPECT_EQ(view.getCurrentFrame(), 0);
  // The index is already 0 after the cancel while its frame is hidden. A shortcut that returned
  // whenever the index is unchanged would leave the view empty here.
  view.showWithIndex(0);
  EXPECT_TRUE(view.getFrames()[0]->isVisible());
}

TEST_F(Figure360Test, PartsFlyInAfterTheirDelayAndTheStepsPartIsCalledOutAtTheEnd) {
  write360(mode360(1, parts("1000")));
  Figure360 view;
  attach(view);
  const Part360& head = *view.getParts()[0];  // waits 0.5 s, flies 0.4 s
  const Part360& body = *view.getParts()[1];  // flies 0.2 s at once
  // The argument is compared with the parts' partName values and picks the one part whose call-out
  // appears.
  run(view.prepare360("BEAR_HEAD"));
  step();
  // The flag is already set after the first step, long before a part has landed.
  EXPECT_TRUE(view.isPartsShown());
  // A step is a sixtieth of a second, so 12 steps are the body's flight time of 0.2 s.
  stepTo(12);
  EXPECT_EQ(body.getSprite()->getPosition(), body.getTarget());
  stepTo(30);
  // Thirty steps are exactly the head's delay of 0.5 s. It has not moved yet, and the next step is
  // the first of its flight.
  EXPECT_EQ(head.getSprite()->getPosition().x, -400);
  step();
  EXPECT_GT(head.getSprite()->getPosition().x, -400);
  // Landing is due at step 54, from (0.5 + 0.4) · 60. Checking one step before and then on it pins
  // the call-out to the moment of arrival.
  stepTo(53);
  EXPECT_FALSE(head.getFrame()->getLayer()->isVisible());
  step();
  EXPECT_EQ(head.getSprite()->getPosition(), head.getTarget());
  EXPECT_TRUE(head.getFrame()->getLayer()->isVisible());
  // The body landed long ago, but its name was not the one asked for, so its call-out stays
  // hidden.
  EXPECT_FALSE(body.getFrame()->getLayer()->isVisible());
}

TEST_F(Figure360Test, APartTypeThatNamesNoPartCallsNothingOut) {
  write360(mode360(1, parts("1000")));
  Figure360 view;
  attach(view);
  run(view.prepare360("BEAR_TAIL"));
  // One second, which is past the 0.9 s that the slower part needs for its delay and flight.
  stepTo(60);
  for (const auto& part : view.getParts()) {
    EXPECT_EQ(part->getSprite()->getPosition(), part->getTarget());
    EXPECT_FALSE(part->getFrame()->getLayer()->isVisible());
  }
}

TEST_F(Figure360Test, FlyingOutIsAnimatedOnlyOnceThePartsHaveFlownIn) {
  write360(mode360(1, parts("1000")));
  Figure360 view;
  attach(view);
  const Part360& head = *view.getParts()[0];

  // Before any fly-in the parts jump home at once.
  run(view.cancel360("Bear"));
  step();
  // One step is enough here; an animated flight would take 24. The parts were at home already, so
  // the position does not change.
  EXPECT_EQ(head.getSprite()->getPosition(), engine::Vec2(-400, 410));

  run(view.prepare360("BEAR_HEAD"));
  stepTo(60);
  ASSERT_TRUE(head.getFrame()->getLayer()->isVisible());
  run(view.cancel360("Bear"));
  EXPECT_FALSE(head.getFrame()->getLayer()->isVisible());  // at once, when asked
  step();
  // After one step the head has left its target but is not yet home, which shows a real flight and
  // not the jump made above.
  EXPECT_GT(head.getSprite()->getPosition().x, -400);
  // The flag stays set during the flight out and is cleared only when the parts are home.
  EXPECT_TRUE(view.isPartsShown());
  stepTo(24);  // the head's flight time, 0.4 s
  EXPECT_EQ(head.getSprite()->getPosition(), engine::Vec2(-400, 410));
  EXPECT_FALSE(view.isPartsShown());
}

TEST_F(Figure360Test, WithoutPartsThereIsNoFlyOut) {
  write360(mode360(2));
  Figure360 view;
  // With no parts there is no action to run, so a caller has to check the result for null before
  // running it.
  EXPECT_EQ(view.cancel360("Bear"), nullptr);
  // The fly-in still runs to its end and marks the parts shown.
  run(view.prepare360("ANY"));
  step();
  EXPECT_TRUE(view.isPartsShown());
}

TEST_F(Figure360Test, DestroyingTheViewTakesItsNodesOffTheLayer) {
  write360(mode360(2, parts("1000")));
  const size_t before = stage->getChildrenCount();
  {
    Figure360 view;
    attach(view);
    // Two frames, two part sprites and two call-out layers make six nodes.
    EXPECT_EQ(stage->getChildrenCount(), before + 6);
  }
  // The view removes its own nodes from their parent when it is destroyed, so nothing has to be
  // detached by hand.
  EXPECT_EQ(stage->getChildrenCount(), before);
}

struct BadDescription {
  const char* name;
  // When false, no 360.xml is written and text is ignored.
  bool writeFile;
  const char* text;
};

class Figure360BadDescriptionTest : public Figure360Test,
                                    public testing::WithParamInterface<BadDescription> {};

TEST_P(Figure360BadDescriptionTest, GivesOneLineAnEmptyViewAndNoFinale) {
  if (GetParam().writeFile) write360(GetParam().text);
  // A finish description is present, so the missing finale checked at the end cannot be put down
  // to the lack of one.
  writeFinish("<Finish/>");
  std::unique_ptr<Figure360> view;
  // Held by pointer so that construction happens inside the capture while the view itself outlives
  // it.
  const std::string out = stdoutOf([&] { view = std::make_unique<Figure360>(); });
  EXPECT_EQ(out, "Error parsing 1\n");
  EXPECT_FALSE(view->canShow());
  EXPECT_TRUE(view->getParts().empty());
  EXPECT_TRUE(view->getNodes().empty());
  EXPECT_EQ(view->cancel360("Bear"), nullptr);
  // The frame range is empty, so the wrapping must be skipped: a remainder by a frame count of 0
  // is undefined.
  view->showWithIndex(-1);  // nothing to show, nothing breaks
  view->cancelShowing();
  EXPECT_EQ(CurrentAnimalConfig::instance->final360, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Figure360BadDescriptionTest,
    testing::Values(BadDescription{"Missing", false, ""}, BadDescription{"Empty", true, ""},
                    BadDescription{"Truncated", true, "<Mode360><Figure360><img src=\"a"},
                    BadDescription{"NotXml", true, "\x89PNG\r\n\x1a\n"}),
    [](const testing::TestParamInfo<BadDescription>& info) { return info.param.name; });

TEST_F(Figure360Test, FramesNotInTheAtlasesAreLeftOutWithOneLineEach) {
  // Of the four pictures listed below, only these two are registered; the other two have to be
  // skipped without ending the reading.
  addFrames({"Bear_360_00.png", "Bear_360_02.png"});
  write360(
      std::string("<Mode360><Figure360>") +
      images({"Bear_360_missing.png", "Bear_360_00.png", "Bear_360_01.png", "Bear_360_02.png"}) +
      R"(</Figure360><Parts360>
             <Part360 partName="A"><img src="Bear_part_missing.png"/></Part360>
             <Part360 partName="B"><img src="Bear_part00.png"/></Part360>
             <Part360 partName="C"/>
           </Parts360></Mode360>)");
  std::unique_ptr<Figure360> view;
  const std::string out = stdoutOf([&] { view = std::make_unique<Figure360>(); });
  // Two pictures and two parts are left out, which gives four lines; the closing "Error parsing 2"
  // is the fifth.
  EXPECT_EQ(countOf(out, "\n"), 5) << out;  // three frames, two parts, "Error parsing 2"
  EXPECT_NE(out.find("Bear/360.xml: picture \"Bear_360_missing.png\""), std::string::npos) << out;
  EXPECT_NE(out.find("picture \"Bear_360_01.png\""), std::string::npos) << out;
  EXPECT_NE(out.find("part \"Bear_part_missing.png\""), std::string::npos) << out;
  // Part C has no img element, so its picture name is empty and it is reported and dropped like an
  // unknown one.
  EXPECT_NE(out.find("part \"\""), std::string::npos) << out;
  // The first picture that is there is the main figure image.
  EXPECT_EQ(view->getMainFigureImage(), "Bear_360_00.png");
  // The lists close up over what was left out: picture 02 becomes frame 1, and part B becomes part
  // 0. Indices therefore follow the loaded entries, not the positions in the file.
  ASSERT_EQ(view->getFrames().size(), 2u);
  ASSERT_EQ(view->getParts().size(), 1u);
  EXPECT_EQ(view->getParts()[0]->getFrame()->getPartName(), "B");
}

TEST_F(Figure360Test, NoPictureMeansAViewThatCannotBeShown) {
  // Well-formed but without a picture, unlike the broken descriptions above; the view has to cope
  // with both.
  write360("<Mode360><Figure360/></Mode360>");
  Figure360 view;
  EXPECT_FALSE(view.canShow());
  EXPECT_EQ(view.getMainFigureImage(), "");
  view.showWithIndex(7);
  // With no frames the requested 7 is not stored, and the index keeps its starting value.
  EXPECT_EQ(view.getCurrentFrame(), 0);
}

TEST_F(Figure360Test, ANameWithAControlCharacterStillGivesOneLine) {
  // The reference &#10; reaches the program as a real newline, whereas a literal line break in an
  // attribute would be turned into a space by the XML parser. Printed unchanged, it would split
  // the message and make the count 3.
  write360("<Mode360><Figure360><img src=\"a&#10;b\"/></Figure360></Mode360>");
  const std::string out = stdoutOf([] { Figure360 view; });
  EXPECT_EQ(countOf(out, "\n"), 2) << out;  // the frame, and "Error parsing 2"
  EXPECT_NE(out.find("\"a b\""), std::string::npos) << out;
}

}  // namespace
}  // namespace finale_test
