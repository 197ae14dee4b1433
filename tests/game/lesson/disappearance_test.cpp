// Disappearance steps: who flies and when, which flight sound plays, the custom sound rule, the
// spin, the figure's frame sequence, the joke, and when the step may be skipped.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/parameters.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "game/lesson/lesson_fixture.h"
#include "lesson/disappearance.h"

namespace lesson_test {
namespace {

struct ComponentOptions {
  std::string type;
  float time = 0.5f;
  float interval = 0.25f;
  std::vector<std::string> images{"f0.png", "f1.png", "f2.png", "f3.png", "f4.png"};
  bool rotate = false;
  float startTime = 0;
  int pauseAfterFrame = 2;
  float pauseTime = 0;
  bool joke = false;
  std::string customAudio;
  // Gap between the starts of successive flights, 15 frames here; the first flight does not wait
  // for it.
  float delay = 0.25f;
};

// The arguments are positional and numbers convert to one another silently, so their order must
// follow the constructor exactly. The literal 0 between pauseTime and joke fills an argument these
// tests keep fixed.
std::unique_ptr<DisappearanceComponent> componentOf(const ComponentOptions& o) {
  return std::make_unique<DisappearanceComponent>(o.type, o.time, o.interval, o.images, o.rotate,
                                                  o.startTime, o.pauseAfterFrame, o.pauseTime, 0,
                                                  o.joke, o.customAudio, o.delay);
}

class DisappearanceTest : public LessonTest {
 protected:
  void SetUp() override {
    LessonTest::SetUp();
    for (const char* frame : {"f0.png", "f1.png", "f2.png", "f3.png", "f4.png", "small.png"})
      addFrame(frame, 100, 100);
    addSound("SOUND_DESIGN/Plop.mp3");
  }

  // count loose components of w × h on the stage, and an invisible figure.
  GPNode before(int count, float w = 100, float h = 100) {
    // Each call registers piece.png anew with the size asked for, so a test chooses the area of
    // its pieces here.
    addFrame("piece.png", w, h);
    GPNode g;
    for (int i = 0; i < count; ++i) {
      AlphaSprite* sprite = AlphaSprite::createWithSpriteFrameName("piece.png");
      // Sprite i rests at x = 100 + 100 × i, so letter a is the piece at 100, b the one at 200,
      // and so on.
      sprite->setPosition(100.0f + 100 * i, 200);
      stage->addChild(sprite);
      g.sprites.emplace_back(sprite);
      g.state.images.push_back("piece.png");
    }
    g.figure = Figure::createWithSpriteFrameName("white.png");
    // Hidden and showing white.png, the figure lets a test see both when it becomes visible and
    // when its first own frame arrives.
    g.figure->setVisible(false);
    stage->addChild(g.figure);
    return g;
  }

  // The first frame in which each sprite has left its place (−1: it never does), over n frames.
  std::vector<int> firstMovingFrames(const GPNode& g, int n) {
    // The resting places are read before the first step, so the call belongs directly after run().
    // Later on, a piece already in flight would be measured from mid-air.
    std::vector<engine::Vec2> places;
    for (const auto& sprite : g.sprites)
      places.push_back(sprite->getPosition());
    std::vector<int> moved(g.sprites.size(), -1);
    // Goes on from the current frame. Since run() sets that back to 0, the results count frames
    // from the start of the action.
    while (frame < n) {
      step();
      for (size_t i = 0; i < g.sprites.size(); ++i)
        if (moved[i] < 0 && glm::distance(g.sprites[i]->getPosition(), places[i]) > 1e-3f)
          moved[i] = frame;
    }
    return moved;
  }

  // Finds the name by comparing the figure's frame with the cache entry of each candidate. A frame
  // outside the list gives "?", which no test expects, so it shows up as a failure.
  std::string shownFrame(const Figure& figure) const {
    for (const char* name : {"white.png", "f0.png", "f1.png", "f2.png", "f3.png", "f4.png"})
      if (figure.getSpriteFrame() ==
          engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name))
        return name;
    return "?";
  }
};

// One selection string and its outcome. The whole vector is compared, so firstMoving needs exactly
// one entry for each of the sprites.
struct FlightCase {
  const char* name;
  const char* type;
  int sprites;
  std::vector<int> firstMoving;  // per sprite; −1 stays
};

class Flights : public DisappearanceTest, public ::testing::WithParamInterface<FlightCase> {};

// A flight that starts at frame 60 has made no progress there yet, so the first change of place
// shows at 61, and the next flights follow at 76 and 91. Turns go by the order of the letters:
// "db" sends d at 61 and b at 76. A sprite that is not selected keeps −1.
TEST_P(Flights, TheChosenSpritesFlyInTurnAfterThePausedFrames) {
  const FlightCase& c = GetParam();
  ComponentOptions o;
  o.type = c.type;
  const GPNode g = before(c.sprites);
  // Flights begin at pauseAfterFrame × interval + 0.5 = 1.0 s, each 0.25 s after the one before.
  run(componentOf(o)->getAnimation(g.sprites, g.figure.get()));
  EXPECT_EQ(firstMovingFrames(g, 200), c.firstMoving);
  const engine::Vec2 centre = Parameters::getInstance()->getMainFigureLayerCenter();
  // Frame 200 lies well past the last landing: the third flight starts at 1.5 s and takes 0.5 s,
  // ending at frame 120. Sprites marked −1 are left out because they never head for the centre.
  for (size_t i = 0; i < c.firstMoving.size(); ++i)
    if (c.firstMoving[i] > 0) {
      EXPECT_NEAR(g.sprites[i]->getPositionX(), centre.x, 1e-3) << i;
      EXPECT_NEAR(g.sprites[i]->getPositionY(), centre.y, 1e-3) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    SelectionForms, Flights,
    ::testing::Values(FlightCase{"EverySprite", "", 3, {61, 76, 91}},
                      FlightCase{"FromBOn", "b+", 4, {-1, 61, 76, 91}},
                      FlightCase{"LettersInTheirOrder", "db", 4, {-1, 76, -1, 61}},
                      FlightCase{"ThreeLetters", "ace", 5, {61, -1, 76, -1, 91}},
                      FlightCase{"OneLetterWithoutWait", "c", 4, {-1, -1, 61, -1}},
                      FlightCase{"ALetterNamingNoSpriteIsPassedOver", "dz", 4, {-1, -1, -1, 61}},
                      FlightCase{"NoSpritesToFly", "", 0, {}}),
    [](const ::testing::TestParamInfo<FlightCase>& info) { return info.param.name; });

// With no paused frames the flight starts at frame 30 and lasts 60 frames, so frame 60 is its
// middle. There the arc is at its peak, and the sprite stands a full kHeight / 4 above the
// midpoint of the straight line.
TEST_F(DisappearanceTest, AFlightJumpsOneArcAQuarterOfTheScreenHigh) {
  ComponentOptions o;
  o.type = "a";
  o.pauseAfterFrame = 0;
  o.time = 1.0f;
  const GPNode g = before(1);
  const engine::Vec2 from = g.sprites[0]->getPosition();
  const engine::Vec2 to = Parameters::getInstance()->getMainFigureLayerCenter();
  run(componentOf(o)->getAnimation(g.sprites, g.figure.get()));
  stepTo(60);  // half-way through the flight, which starts at 0.5 s
  EXPECT_NEAR(g.sprites[0]->getPositionX(), (from.x + to.x) / 2, 1e-2);
  EXPECT_NEAR(g.sprites[0]->getPositionY(), (from.y + to.y) / 2 + kHeight / 4, 1e-2);
}

struct SizeCase {
  float w;
  float h;
  const char* sound;
};

class FlightSoundSize : public DisappearanceTest, public ::testing::WithParamInterface<SizeCase> {};

// With layoutScale 0.5 the classes change at 39200 and 101250 square points.
TEST_P(FlightSoundSize, TheFirstFlyingSpritesAreaChoosesTheSound) {
  const SizeCase& c = GetParam();
  const GPNode g = before(1, c.w, c.h);
  // If the scale counted, the 100 × 100 piece would measure 400 × 400 = 160000 and sound big, but
  // its row expects small.
  g.sprites[0]->setScale(4);  // the sprite's own scale does not count
  run(componentOf({})->getAnimation(g.sprites, g.figure.get()));
  stepTo(120);
  // The sound falls on frame 60, one before movement can be seen, because it starts together with
  // the flight.
  EXPECT_EQ(played(), (std::vector<Played>{{std::string("SOUND_DESIGN/") + c.sound + ".mp3", 60}}));
}

// The rows sit close to the limits: 195 × 200 = 39000 is still small and 196 × 200 = 39200 already
// middle, while 450 × 225 = 101250 is already big. A limit itself therefore belongs to the larger
// class.
INSTANTIATE_TEST_SUITE_P(
    Areas, FlightSoundSize,
    ::testing::Values(SizeCase{100, 100, "Part_Fly_small"}, SizeCase{195, 200, "Part_Fly_small"},
                      SizeCase{196, 200, "Part_Fly_middle"}, SizeCase{250, 250, "Part_Fly_middle"},
                      SizeCase{450, 225, "Part_Fly_big"}, SizeCase{400, 300, "Part_Fly_big"}),
    RowName());

// In "db" sprite d flies first with 400 × 300 = 120000, which is big. Sprite b, swapped for a 100
// × 100 one, would be small by its own area, yet its flight at frame 75 repeats the big sound.
TEST_F(DisappearanceTest, EveryFlightUsesTheSizeOfTheFirstOneToFly) {
  GPNode g = before(4, 400, 300);
  g.sprites[1] = AlphaSprite::createWithSpriteFrameName("small.png");
  ComponentOptions o;
  o.type = "db";
  run(componentOf(o)->getAnimation(g.sprites, g.figure.get()));
  stepTo(120);
  EXPECT_EQ(played(), (std::vector<Played>{{"SOUND_DESIGN/Part_Fly_big.mp3", 60},
                                           {"SOUND_DESIGN/Part_Fly_big.mp3", 75}}));
}

// Covers both sound rules, first the sound chosen by size, then the custom one. The second run()
// starts again from frame 0, so each part gets its full 120 frames, and the trace must be empty
// over both.
TEST_F(DisappearanceTest, FlightsAreSilentWhenFastForwarding) {
  Parameters::getInstance()->boost = 3.0f;
  const GPNode g = before(3);
  ComponentOptions o;
  run(componentOf(o)->getAnimation(g.sprites, g.figure.get()));
  stepTo(120);
  o.customAudio = "Plop";
  run(componentOf(o)->getAnimation(g.sprites, g.figure.get()));
  stepTo(120);
  EXPECT_TRUE(played().empty());
}

struct CustomCase {
  const char* type;
  int sprites;
  std::vector<Played> sounds;
};

class CustomAudio : public DisappearanceTest, public ::testing::WithParamInterface<CustomCase> {};

// The custom sound replaces the sounds chosen by size, so three flights give one Plop and no
// Part_Fly sound. The forms differ in what counts as first: "b" alone plays Plop, but "b+" leaves
// out sprite a and stays silent altogether, where "a+" plays it.
TEST_P(CustomAudio, OnlyTheFirstSpriteOfTheSelectionPlaysIt) {
  const CustomCase& c = GetParam();
  ComponentOptions o;
  o.type = c.type;
  o.customAudio = "Plop";
  const GPNode g = before(c.sprites);
  run(componentOf(o)->getAnimation(g.sprites, g.figure.get()));
  stepTo(150);
  EXPECT_EQ(played(), c.sounds);
}

// Frame 60 is the start of the first flight under the default options.
const Played kPlop{"SOUND_DESIGN/Plop.mp3", 60};

INSTANTIATE_TEST_SUITE_P(Forms, CustomAudio,
                         ::testing::Values(CustomCase{"", 3, {kPlop}}, CustomCase{"b+", 4, {}},
                                           CustomCase{"a+", 4, {kPlop}},
                                           CustomCase{"ca", 4, {kPlop}},
                                           CustomCase{"b", 4, {kPlop}}),
                         RowName());

// A flight of 0.8 s holds two turns of 0.4 s, or 24 frames each. Sprite 0 starts at frame 30, so
// it stands at 135 degrees at frame 54 and at 270 at frame 78. Sprite 1 starts 15 frames later and
// gets there at 93. Each pass of the loop takes new pieces, so no rotation carries over.
TEST_F(DisappearanceTest, RotatingFlightsTurnTwice135Degrees) {
  for (const bool rotate : {true, false}) {
    ComponentOptions o;
    o.rotate = rotate;
    o.time = 0.8f;
    o.pauseAfterFrame = 0;  // flights at 0.5 s
    const GPNode g = before(2);
    run(componentOf(o)->getAnimation(g.sprites, g.figure.get()));
    stepTo(54);  // 0.4 s into sprite 0's flight
    EXPECT_NEAR(g.sprites[0]->getRotation(), rotate ? 135 : 0, 1e-3);
    stepTo(78);
    EXPECT_NEAR(g.sprites[0]->getRotation(), rotate ? 270 : 0, 1e-3);
    stepTo(93);  // sprite 1 flies 0.25 s later
    EXPECT_NEAR(g.sprites[1]->getRotation(), rotate ? 270 : 0, 1e-3);
  }
}

TEST_F(DisappearanceTest, TheFigureShowsItsFramesAroundThePause) {
  ComponentOptions o;
  o.startTime = 0.25f;
  o.pauseTime = 0.5f;
  const GPNode g = before(1);
  Figure& figure = *g.figure;
  run(componentOf(o)->getAnimation(g.sprites, g.figure.get()));

  // Visible at 0.25 s; f0 and f1 for 0.25 s each, a 0.5 s pause on f1, then f2, f3, f4.
  struct Sample {
    int frame;
    bool visible;
    const char* shown;
  };
  // In frames, the figure appears at 15, f1 follows at 30 and is held from 45 to 75, then f2, f3
  // and f4 come at 75, 90 and 105. The samples avoid those boundaries, and must be in rising order
  // because stepTo() only goes forward. The last one checks that f4 stays.
  for (const Sample& s :
       {Sample{14, false, "white.png"}, Sample{20, true, "f0.png"}, Sample{35, true, "f1.png"},
        Sample{60, true, "f1.png"}, Sample{80, true, "f2.png"}, Sample{95, true, "f3.png"},
        Sample{110, true, "f4.png"}, Sample{150, true, "f4.png"}}) {
    stepTo(s.frame);
    EXPECT_EQ(figure.isVisible(), s.visible) << "frame " << s.frame;
    EXPECT_EQ(shownFrame(figure), s.shown) << "frame " << s.frame;
  }
}

// Were startTime added, the flight would begin at 1.75 s and first move at frame 106. Frame 61
// shows that only the paused frames and the fixed 0.5 s count.
TEST_F(DisappearanceTest, FlightsWaitForThePausedFramesNotForTheStartTime) {
  ComponentOptions o;
  o.startTime = 0.75f;
  const GPNode g = before(1);
  run(componentOf(o)->getAnimation(g.sprites, g.figure.get()));
  EXPECT_EQ(firstMovingFrames(g, 120), std::vector<int>{61});
}

// The first component ends with its flight at 1.0 s, although its figure frames are done at 0.5 s.
// The second one's flight comes 0.5 s after that, at 1.5 s, so sprite b first moves at frame 91;
// starting after the frames alone would give 61.
TEST_F(DisappearanceTest, ASecondComponentStartsWhenTheFirstHasEnded) {
  std::vector<std::unique_ptr<DisappearanceComponent>> components;
  ComponentOptions first;  // flight of sprite 0 at 0.5 s for 0.5 s; frames end at 0.5 s
  first.type = "a";
  first.pauseAfterFrame = 0;
  first.images = {"f0.png", "f1.png"};
  components.push_back(componentOf(first));
  ComponentOptions second = first;
  second.type = "b";
  second.images = {"f2.png", "f3.png"};
  components.push_back(componentOf(second));
  Disappearance joining(std::move(components), "BODY", "");

  const GPNode g = before(2);
  const PNode record = joining.getPNode(g);
  run(record.action);
  EXPECT_EQ(firstMovingFrames(g, 150), (std::vector<int>{31, 91}));
  EXPECT_EQ(shownFrame(*g.figure), "f3.png");
}

// The final state lists no images, since the pieces are gone once the step is over; what remains
// is the figure, named by the last image of the last component. The step's own getFinalState() has
// to agree with its record.
TEST_F(DisappearanceTest, TheRecordJoinsEverythingIntoTheFigure) {
  std::vector<std::unique_ptr<DisappearanceComponent>> components;
  components.push_back(componentOf({}));
  ComponentOptions last;
  last.images = {"f3.png", "f4.png"};
  components.push_back(componentOf(last));
  Disappearance joining(std::move(components), "BODY", "");
  EXPECT_FALSE(joining.autoPlayNext());

  const GPNode g = before(2);
  const PNode record = joining.getPNode(g);
  EXPECT_TRUE(record.isDisappearance);
  EXPECT_EQ(record.partType, "BODY");
  EXPECT_EQ(record.figure.get(), g.figure.get());
  EXPECT_FALSE(record.hands);
  EXPECT_TRUE(record.newSprites.empty());
  EXPECT_EQ(record.tag, "");
  EXPECT_TRUE(record.finalState.images.empty());
  EXPECT_EQ(record.finalState.lastFigure, "f4.png");
  EXPECT_EQ(joining.getFinalState().lastFigure, "f4.png");
}

// The bracketed name is looked up under the current language, so "[hello]" becomes EN/hello.mp3.
// It starts with the first frame, and five frames are enough because no flight begins that early.
TEST_F(DisappearanceTest, ItsNarrationPlaysEvenWhenFastForwarding) {
  Parameters::getInstance()->boost = 3.0f;
  std::vector<std::unique_ptr<DisappearanceComponent>> components;
  components.push_back(componentOf({}));
  Disappearance joining(std::move(components), "BODY", "[hello]");
  const GPNode g = before(1);
  run(joining.getPNode(g).action);
  stepTo(5);
  EXPECT_EQ(played(), (std::vector<Played>{{"EN/hello.mp3", 1}}));
}

// jokeSound is separate from joke because fast-forwarding mutes the sound but still holds the
// step.
struct JokeCase {
  bool joke;
  float boost;
  bool jokeSound;
};

class Skipping : public DisappearanceTest, public ::testing::WithParamInterface<JokeCase> {};

TEST_P(Skipping, AJokeHoldsTheStepUntilItsSequenceEnds) {
  const JokeCase& c = GetParam();
  Parameters::getInstance()->boost = c.boost;
  ComponentOptions o;
  o.type = "a";
  o.joke = c.joke;
  o.pauseAfterFrame = 1;
  o.pauseTime = 0.5f;
  o.startTime = 0.25f;
  o.images = {"f0.png", "f1.png"};
  std::vector<std::unique_ptr<DisappearanceComponent>> components;
  components.push_back(componentOf(o));
  Disappearance joining(std::move(components), "HEAD", "");
  // Without a record no step may be skipped, whether it has a joke or not.
  EXPECT_FALSE(joining.canSkip());

  // Flight 0.75 s + 0.5 s; figure 0.25 s + 0.25 + 0.5 + 0.25: the sequence ends at 1.25 s.
  const GPNode g = before(1);
  run(joining.getPNode(g).action);
  // Checked before any frame has run: a step without a joke can be skipped as soon as its record
  // exists.
  EXPECT_EQ(joining.canSkip(), !c.joke);
  // The sequence ends at 1.25 s = frame 75, so 74 is the last frame on which a joke still holds
  // the step. The rows with boost 3 expect the same frames, as setting boost here does not shorten
  // the actions.
  stepTo(74);
  EXPECT_EQ(joining.canSkip(), !c.joke);
  stepTo(75);
  EXPECT_TRUE(joining.canSkip());
  if (c.jokeSound)
    EXPECT_EQ(played(), (std::vector<Played>{{"Bear/joke.mp3", 15},
                                             {"SOUND_DESIGN/Part_Fly_small.mp3", 45}}));
  else
    EXPECT_EQ(played().size(), c.boost == 1.0f ? 1u : 0u);

  // Every new record holds the step again.
  run(joining.getPNode(before(1)).action);
  EXPECT_EQ(joining.canSkip(), !c.joke);
}

INSTANTIATE_TEST_SUITE_P(Jokes, Skipping,
                         ::testing::Values(JokeCase{false, 1.0f, false}, JokeCase{true, 1.0f, true},
                                           JokeCase{true, 3.0f, false},
                                           JokeCase{false, 3.0f, false}),
                         RowName());

}  // namespace
}  // namespace lesson_test
