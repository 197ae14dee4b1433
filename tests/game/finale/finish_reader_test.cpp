// The finale description: what "Finish.xml" gives the Final360 (frames, texts by language,
// numbers and their defaults), that the 360 view reads it into the character configuration,
// the full turn, and what missing or broken descriptions leave behind.
#include "finale/finish_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/parameters.h"
#include "engine/actions/actions.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "finale/figure360.h"
#include "game/finale/finale_fixture.h"
#include "lesson/current_animal_config.h"

namespace finale_test {
namespace {

// Feeds description text to FinishReader and compares the Final360 that comes back, its frames by
// pointer against the shared frame cache and its numbers and texts by value. The frames therefore
// have to be in the cache before a text is parsed. Some tests call the reader directly; others
// write the files and construct a Figure360, whose constructor leaves the result in
// CurrentAnimalConfig::instance->final360. The last test skips the reader and plays the turn
// action on a sprite, step by step.
engine::SpriteFrame* cached(const std::string& name) {
  return engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name);
}

// The frame lists differ in length, so a mix-up fails on size alone: 2 finish and 3 lips frames
// here, and 4 turn frames that are not in the text but reach the reader as a separate list.
const char* const kFinish = R"(<Finish>
  <Animation interval="0.06" audio="Bear_finish">
    <img src="Bear_finish_00.png"/><img src="Bear_finish_01.png"/>
  </Animation>
  <Lips><img src="Bear_lips_00.png"/><img src="Bear_lips_01.png"/><img src="Bear_lips_02.png"/></Lips>
  <LipsAudio pitch="6.5" speed="15"><EN text="[Bear_voice]"/><FR text="[Bear_voix]"/><DE text=""/></LipsAudio>
  <DoneAudio><EN text="[{Bear_praise1},{Bear_praise2}]"/><FR text="[Bear_bravo]"/></DoneAudio>
</Finish>)";

class FinishReaderTest : public FinaleTest {
 protected:
  void SetUp() override {
    FinaleTest::SetUp();
    // Names are numbered from 00, so a count of 2 gives Bear_finish_00.png and Bear_finish_01.png.
    // A frame not registered here would be left out of the parsed lists.
    addFrames(numbered("Bear_finish_", 2));
    addFrames(numbered("Bear_lips_", 3));
    addFrames(numbered("Bear_360_", 4));
  }
  std::unique_ptr<Final360> parse(const std::string& text) {
    return FinishReader::parse(text, "Bear/Finish.xml", numbered("Bear_360_", 4));
  }
};

TEST_F(FinishReaderTest, TheDescriptionGivesFramesNumbersAndTexts) {
  const std::unique_ptr<Final360> f = parse(kFinish);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->finishFrames.size(), 2u);
  EXPECT_EQ(f->finishFrames[1].get(), cached("Bear_finish_01.png"));
  ASSERT_EQ(f->turnFrames.size(), 4u);
  EXPECT_EQ(f->turnFrames[3].get(), cached("Bear_360_03.png"));
  ASSERT_EQ(f->lipsFrames.size(), 3u);
  EXPECT_EQ(f->lipsFrames[0].get(), cached("Bear_lips_00.png"));
  EXPECT_FLOAT_EQ(f->interval, 0.06f);
  EXPECT_FLOAT_EQ(f->pitch, 6.5f);
  EXPECT_FLOAT_EQ(f->speed, 15);
  EXPECT_EQ(f->audio, "Bear_finish");
  EXPECT_EQ(f->lipsText, "[Bear_voice]");
  EXPECT_EQ(f->doneText, "[{Bear_praise1},{Bear_praise2}]");
}

TEST_F(FinishReaderTest, TheFramesOutliveTheAtlasesThatHeldThem) {
  const std::unique_ptr<Final360> f = parse(kFinish);
  engine::SpriteFrame* lips = f->lipsFrames[2].get();
  // Drops the cache's own hold, so from here on the frame lives only if the finale retains it.
  engine::SpriteFrameCache::getInstance().removeSpriteFrames();
  EXPECT_EQ(f->lipsFrames[2].get(), lips);
  // The pointer comparison alone would pass even for a freed frame; the count shows that it is
  // still held.
  EXPECT_GE(lips->getReferenceCount(), 1u);
}

struct LanguageCase {
  const char* language;
  const char* lips;
  const char* done;
};

class FinishLanguageTest : public FinishReaderTest,
                           public testing::WithParamInterface<LanguageCase> {};

TEST_P(FinishLanguageTest, TextsComeInTheCurrentLanguageOrElseInEnglish) {
  // Set before parsing, since the finale keeps one string for each text and not a table by
  // language.
  Parameters::getInstance()->language = GetParam().language;
  const std::unique_ptr<Final360> f = parse(kFinish);
  EXPECT_EQ(f->lipsText, GetParam().lips);
  EXPECT_EQ(f->doneText, GetParam().done);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, FinishLanguageTest,
    testing::Values(LanguageCase{"EN", "[Bear_voice]", "[{Bear_praise1},{Bear_praise2}]"},
                    LanguageCase{"FR", "[Bear_voix]", "[Bear_bravo]"},
                    // DE has an empty phrase and no praise: both fall back.
                    LanguageCase{"DE", "[Bear_voice]", "[{Bear_praise1},{Bear_praise2}]"},
                    LanguageCase{"JP", "[Bear_voice]", "[{Bear_praise1},{Bear_praise2}]"}),
    [](const testing::TestParamInfo<LanguageCase>& info) { return info.param.language; });

struct NumbersCase {
  const char* name;
  const char* attributes;  // of Animation
  const char* lipsAttributes;
  float interval;
  float pitch;
  float speed;
};

class FinishNumbersTest : public FinishReaderTest,
                          public testing::WithParamInterface<NumbersCase> {};

TEST_P(FinishNumbersTest, MissingOrZeroNumbersTakeTheirDefaults) {
  // This text names no images, yet a finale is expected, because the fixture's parse() supplies
  // the turn frames.
  const std::unique_ptr<Final360> f =
      parse(std::string("<Finish><Animation ") + GetParam().attributes + "/><LipsAudio " +
            GetParam().lipsAttributes + "/></Finish>");
  ASSERT_NE(f, nullptr);
  EXPECT_FLOAT_EQ(f->interval, GetParam().interval);
  EXPECT_FLOAT_EQ(f->pitch, GetParam().pitch);
  EXPECT_FLOAT_EQ(f->speed, GetParam().speed);
}

// An interval that is missing, zero, negative or not a number becomes 0.0555556, which is 1/18.
// Pitch and speed keep negative values (-3 and -20) and fall back to 0 and 1 otherwise. The text
// nan has its own row because it can be read as a float that does not equal zero, so a check for
// zero alone would let it through.
INSTANTIATE_TEST_SUITE_P(
    Numbers, FinishNumbersTest,
    testing::Values(
        NumbersCase{"Missing", "", "", 0.0555556f, 0, 1.0f},
        NumbersCase{"Zero", "interval=\"0\"", "pitch=\"0\" speed=\"0\"", 0.0555556f, 0, 1.0f},
        NumbersCase{"Words", "interval=\"fast\"", "pitch=\"high\" speed=\"x\"", 0.0555556f, 0,
                    1.0f},
        NumbersCase{"Negative", "interval=\"-1\"", "pitch=\"-3\" speed=\"-20\"", 0.0555556f, -3,
                    -20},
        NumbersCase{"NotANumber", "interval=\"nan\"", "pitch=\"nan\" speed=\"nan\"", 0.0555556f, 0,
                    1.0f},
        NumbersCase{"Given", "interval=\"0.1\"", "pitch=\"-4\" speed=\"25\"", 0.1f, -4, 25}),
    [](const testing::TestParamInfo<NumbersCase>& info) { return info.param.name; });

// A missing frame shortens its list and leaves no null gap, so later frames move down by one.
TEST_F(FinishReaderTest, FramesNotInTheAtlasesAreLeftOutWithOneLineEach) {
  std::unique_ptr<Final360> f;
  const std::string out = stdoutOf([&] {
    f = parse(R"(<Finish><Animation><img src="Bear_finish_00.png"/><img src="gone.png"/></Animation>
                 <Lips><img src="Bear_lips_00.png"/><img src="lost.png"/></Lips></Finish>)");
  });
  EXPECT_EQ(countOf(out, "\n"), 2) << out;
  EXPECT_NE(out.find("\"gone.png\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"lost.png\""), std::string::npos) << out;
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->finishFrames.size(), 1u);
  EXPECT_EQ(f->lipsFrames.size(), 1u);
}

TEST_F(FinishReaderTest, BrokenOrMissingDescriptionsGiveErrorParsing2AndNoFinale) {
  // The length 3 is needed for the zero bytes: built from the literal alone, the string would end
  // at the first zero and repeat the empty case. The other two are unclosed elements and text
  // without any element.
  for (const std::string& text : {std::string(""), std::string("<Finish><Lips>"),
                                  std::string("\0\0\0", 3), std::string("just words")}) {
    std::unique_ptr<Final360> f;
    const std::string out = stdoutOf([&] { f = parse(text); });
    EXPECT_EQ(out, "Error parsing 2\n") << text;
    EXPECT_EQ(f, nullptr);
  }
  // The same outcome through read(), which takes a path. One turn picture is passed so that an
  // empty turn list cannot be the reason for the null.
  const std::string out = stdoutOf(
      [] { EXPECT_EQ(FinishReader::read("Nobody/Finish.xml", {"Bear_360_00.png"}), nullptr); });
  EXPECT_EQ(out, "Error parsing 2\n");
}

TEST_F(FinishReaderTest, WithoutAPictureToTurnThereIsNoFinale) {
  std::unique_ptr<Final360> f;
  const std::string out =
      stdoutOf([&] { f = FinishReader::parse(kFinish, "Bear/Finish.xml", {}); });
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(out, "Bear/Finish.xml: no 360 picture to turn, so no finale\n");
}

TEST_F(FinishReaderTest, TheViewReadsTheFinaleIntoTheCharacterWithItsPictures) {
  write360(mode360(4));
  writeFinish(kFinish);
  // The view is gone when the lambda returns, yet the finale is read below: the configuration owns
  // it, not the view.
  const std::string out = stdoutOf([] { Figure360 view; });
  EXPECT_EQ(out, "");
  const Final360* f = CurrentAnimalConfig::instance->final360.get();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->turnFrames.size(), 4u);
  EXPECT_EQ(f->turnFrames[0].get(), cached("Bear_360_00.png"));
  EXPECT_EQ(f->lipsText, "[Bear_voice]");
}

TEST_F(FinishReaderTest, ClosingTheLessonDeletesTheFinaleWithTheCharacter) {
  write360(mode360(4));
  writeFinish(kFinish);
  { Figure360 view; }
  ASSERT_NE(CurrentAnimalConfig::instance->final360, nullptr);
  engine::SpriteFrame* lips = cached("Bear_lips_02.png");
  // Taken while the finale is alive. The picture appears once in the description, so the count
  // must fall by exactly one; the cache still holds the frame, which keeps the later read valid.
  const unsigned held = lips->getReferenceCount();
  CurrentAnimalConfig::destroyInstance();
  EXPECT_EQ(lips->getReferenceCount(), held - 1);  // the finale's hold on its frame is gone
}

TEST_F(FinishReaderTest, AMissingFinishLeavesTheViewWorkingWithoutAFinale) {
  write360(mode360(4));
  std::unique_ptr<Figure360> view;
  const std::string out = stdoutOf([&] { view = std::make_unique<Figure360>(); });
  EXPECT_EQ(out, "Error parsing 2\n");
  EXPECT_EQ(CurrentAnimalConfig::instance->final360, nullptr);
  EXPECT_TRUE(view->canShow());
  view->showWithIndex(2);
  EXPECT_EQ(view->getCurrentFrame(), 2);
}

TEST_F(FinishReaderTest, TheFullTurnShowsEveryFrameAndEndsOnTheFirst) {
  std::vector<std::string> turn = numbered("Bear_360_", 36);
  addFrames(turn);
  Final360 f({}, "", turn, {}, "", 0, 0, "", 0.06f);
  EXPECT_FLOAT_EQ(f.speed, 1.0f);  // a speed of 0 is stored as 1.0
  engine::ActionInterval* turnAction = f.get360Animation(1.0f / 24);
  // 36 pictures and one more slot for the return to the first make 37 slots of 1/24 s.
  EXPECT_NEAR(turnAction->getDuration(), 37.0 / 24, 1e-5);
  // Starts on picture 05, so ending on picture 00 can only come from the action.
  engine::Sprite* figure = engine::Sprite::createWithSpriteFrameName("Bear_360_05.png");
  stage->addChild(figure);
  figure->runAction(turnAction);
  std::vector<bool> seen(36, false);
  // Rounded up to 93, so that the action has finished and removed itself before the checks.
  for (int i = 0; i < 93; ++i) {  // 1.54 s is 92.5 frames
    step();
    // Searches the whole list, because the easing can skip pictures between two steps.
    for (size_t n = 0; n < turn.size(); ++n)
      if (figure->isFrameDisplayed(cached(turn[n]))) seen[n] = true;
  }
  EXPECT_TRUE(figure->isFrameDisplayed(cached("Bear_360_00.png")));
  EXPECT_EQ(figure->getNumberOfRunningActions(), 0u);
  // The easing hurries through the middle; the ends are seen frame by frame.
  EXPECT_TRUE(seen[1]);
  EXPECT_TRUE(seen[35]);
}

}  // namespace
}  // namespace finale_test
