// Reading lesson scripts: defaults, the flag rules, the running figure image across Parts, the
// narration's language fallback, and steps that break the player's limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/parameters.h"
#include "game/lesson/lesson_fixture.h"
#include "lesson/action_node.h"
#include "lesson/current_animal_config.h"
#include "lesson/disappearance.h"
#include "lesson/player.h"

namespace lesson_test {
namespace {

std::string script(const std::string& parts) {
  return "<Figure>" + parts + "</Figure>";
}

// The type attribute is written even when it is empty, so part(steps, "") gives an empty type, not
// an absent one.
std::string part(const std::string& steps, const std::string& type = "HEAD") {
  return "<Part type=\"" + type + "\">" + steps + "</Part>";
}

// extra goes inside the Conversion after the images, where the time elements belong; an empty list
// gives a Conversion without img.
std::string conversion(const std::vector<std::string>& images, const std::string& extra = "") {
  std::string text = "<Conversion>";
  for (const std::string& image : images)
    text += "<img src=\"" + image + "\"/>";
  return text + extra + "</Conversion>";
}

// The default child is a Conversion with one loaded image, so a test that only cares about
// attributes gets a step the reader keeps. Passing "" for children gives an Action with no
// Conversion.
std::string action(const std::string& attributes = "",
                   const std::string& children = conversion({"a0.png"})) {
  return "<Action " + attributes + ">" + children + "</Action>";
}

std::string component(const std::vector<std::string>& images, const std::string& attributes = "") {
  std::string text = "<Component " + attributes + ">";
  for (const std::string& image : images)
    text += "<img src=\"" + image + "\"/>";
  return text + "</Component>";
}

std::string disappearance(const std::string& components, const std::string& attributes = "") {
  return "<Disappearance " + attributes + ">" + components + "</Disappearance>";
}

// Returns a reference into steps, so the steps must outlive it. at throws for an index past the
// end, and a step of another type throws too, so a test stops with a message instead of following
// a null pointer.
const ActionNode& asAction(const LessonScriptReader::Steps& steps, size_t i) {
  const auto* step = dynamic_cast<const ActionNode*>(steps.at(i).get());
  if (!step) throw std::runtime_error("step " + std::to_string(i) + " is not an Action");
  return *step;
}

const Disappearance& asDisappearance(const LessonScriptReader::Steps& steps, size_t i) {
  const auto* step = dynamic_cast<const Disappearance*>(steps.at(i).get());
  if (!step) throw std::runtime_error("step " + std::to_string(i) + " is not a Disappearance");
  return *step;
}

class ScriptReadingTest : public LessonTest {
 protected:
  void SetUp() override {
    LessonTest::SetUp();
    // The reader leaves out a step whose frames are not loaded, so the images of the good steps
    // must be listed here. "nowhere.png" is absent, which the cases about unloaded frames rely on.
    for (const char* frame : {"a0.png", "a1.png", "a2.png", "b0.png", "b1.png", "b2.png", "f1.png",
                              "f2.png", "f3.png", "g1.png"})
      addFrame(frame);
  }
};

TEST_F(ScriptReadingTest, AbsentAttributesTakeTheirDefaults) {
  const auto steps =
      parse(script(part(action() + disappearance(component({"f1.png"}))) + part(action(), "")));
  ASSERT_EQ(steps.size(), 3u);

  const ActionNode& a = asAction(steps, 0);
  EXPECT_EQ(a.partType, "HEAD");
  EXPECT_EQ(a.actionType, "");
  EXPECT_EQ(a.time, 0);
  EXPECT_EQ(a.alphaTimeForCopy, 0);
  EXPECT_EQ(a.handRotate, 0);
  EXPECT_EQ(a.offsetX, 0);
  EXPECT_EQ(a.offsetY, 0);
  EXPECT_FALSE(a.autoNext);
  EXPECT_FALSE(a.handMirroring);
  // The one flag here that is on when absent: it is switched off only by the word false, while the
  // others are switched on only by the word true.
  EXPECT_TRUE(a.needRepeatAudio);
  EXPECT_EQ(a.tag, "");
  EXPECT_EQ(a.audioText, "");
  ASSERT_EQ(a.conversions.size(), 1u);
  EXPECT_EQ(a.conversions[0]->startAlphaTime, 0);
  EXPECT_EQ(a.conversions[0]->alphaTime, 0);
  EXPECT_EQ(a.conversions[0]->startAlphaTimeForCopy, 0);

  const Disappearance& d = asDisappearance(steps, 1);
  EXPECT_EQ(d.partType, "HEAD");
  ASSERT_EQ(d.components.size(), 1u);
  const DisappearanceComponent& c = *d.components[0];
  EXPECT_FALSE(c.rotate);
  EXPECT_EQ(c.delay, 0.2f);
  EXPECT_EQ(c.type, "");
  EXPECT_EQ(c.time, 0);
  EXPECT_EQ(c.interval, 0);
  EXPECT_EQ(c.startTime, 0);
  EXPECT_EQ(c.pauseAfterFrame, 0);
  EXPECT_EQ(c.pauseTime, 0);
  EXPECT_EQ(c.startHopTime, 0);
  EXPECT_FALSE(c.joke);
  EXPECT_EQ(c.customAudio, "");
  EXPECT_FALSE(d.canSkip());  // until its first record is built

  EXPECT_EQ(asAction(steps, 2).partType, "");
}

TEST_F(ScriptReadingTest, GivenValuesReachEveryField) {
  // The values also exercise the conversion rules: a leading space in " 0.75", a sign in "-30.5",
  // trailing letters in "12abc", and a fraction given for a whole number in pauseAfterFrame, where
  // 1.9 becomes 1.
  const auto steps = parse(script(
      part(action("type=\"roll/45\" time=\"4\" alphaTimeForCopy=\" 0.75\" handRotate=\"-30.5\" "
                  "offsetX=\"12abc\" offsetY=\"abc\" tag=\"PTERO_WINGS\"",
                  conversion({"a0.png", "a1.png"},
                             "<startAlphaTime>0.25</startAlphaTime>"
                             "<alphaTime>1.5</alphaTime>"
                             "<startAlphaTimeForCopy>2</startAlphaTimeForCopy>") +
                      conversion({"b0.png", "b1.png"})) +
           disappearance(component({"f1.png", "f2.png"},
                                   "type=\"b+\" time=\"0.8\" interval=\"0.1\" "
                                   "startTime=\"0.3\" pauseAfterFrame=\"1.9\" "
                                   "pauseTime=\"0.4\" startHopTime=\"7\" "
                                   "joke=\"true\" customAudio=\"Plop\" "
                                   "delay=\"0.35\""),
                         "rotate=\"true\""))));
  ASSERT_EQ(steps.size(), 2u);
  const ActionNode& a = asAction(steps, 0);
  EXPECT_EQ(a.actionType, "ROLL/45");  // the same demonstration as its upper-case form
  EXPECT_EQ(a.time, 4);
  EXPECT_EQ(a.alphaTimeForCopy, 0.75f);
  EXPECT_EQ(a.handRotate, -30.5f);
  EXPECT_EQ(a.offsetX, 12);  // conversion stops at the first character of no number
  EXPECT_EQ(a.offsetY, 0);   // no number at all
  EXPECT_EQ(a.tag, "PTERO_WINGS");
  ASSERT_EQ(a.conversions.size(), 2u);
  EXPECT_EQ(a.conversions[0]->startAlphaTime, 0.25f);
  EXPECT_EQ(a.conversions[0]->alphaTime, 1.5f);
  EXPECT_EQ(a.conversions[0]->startAlphaTimeForCopy, 2);
  EXPECT_EQ(a.conversions[0]->images, (std::vector<std::string>{"a0.png", "a1.png"}));
  // Of several Conversions the last one gives the state the step leaves behind, so the images are
  // b0 and b1, not the a images of the first.
  EXPECT_EQ(a.getFinalState().images, (std::vector<std::string>{"b0.png", "b1.png"}));
  EXPECT_EQ(a.getFinalState().tag, "PTERO_WINGS");

  const DisappearanceComponent& c = *asDisappearance(steps, 1).components[0];
  // rotate is written on the Disappearance element but ends up in its component.
  EXPECT_TRUE(c.rotate);
  EXPECT_EQ(c.type, "b+");
  EXPECT_EQ(c.time, 0.8f);
  EXPECT_EQ(c.interval, 0.1f);
  EXPECT_EQ(c.startTime, 0.3f);
  EXPECT_EQ(c.pauseAfterFrame, 1);
  EXPECT_EQ(c.pauseTime, 0.4f);
  EXPECT_EQ(c.startHopTime, 7);
  EXPECT_TRUE(c.joke);
  EXPECT_EQ(c.customAudio, "Plop");
  EXPECT_EQ(c.delay, 0.35f);
  EXPECT_EQ(c.frames.size(), 2u);
  // The step's own flag is raised by the joke attribute of its component; the Disappearance
  // element carries no such attribute in this script.
  EXPECT_TRUE(asDisappearance(steps, 1).hasJoke);
}

struct FlagCase {
  const char* attribute;  // nullptr: absent
  bool comparedWithTrue;
  bool comparedWithFalse;
};

class FlagRules : public ScriptReadingTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(FlagRules, OnlyTheExactWordCounts) {
  const FlagCase& c = GetParam();
  // The value with its equals sign and quotes, shared by all the flags. For nullptr the attributes
  // are not written at all, which differs from the row with "", where they are written with an
  // empty value.
  const std::string value = c.attribute ? std::string("=\"") + c.attribute + "\"" : "";
  const std::string attributes =
      c.attribute ? "autoNext" + value + " handMirroring" + value + " needRepeatAudio" + value : "";
  const std::string rotate = c.attribute ? "rotate" + value : "";
  const std::string joke = c.attribute ? "joke" + value : "";
  const auto steps =
      parse(script(part(action(attributes) + disappearance(component({"f1.png"}, joke), rotate))));
  ASSERT_EQ(steps.size(), 2u);
  const ActionNode& a = asAction(steps, 0);
  EXPECT_EQ(a.autoNext, c.comparedWithTrue);
  EXPECT_EQ(a.autoPlayNext(), c.comparedWithTrue);
  EXPECT_EQ(a.handMirroring, c.comparedWithTrue);
  EXPECT_EQ(a.needRepeatAudio, c.comparedWithFalse);
  EXPECT_EQ(asDisappearance(steps, 1).components[0]->rotate, c.comparedWithTrue);
  EXPECT_EQ(asDisappearance(steps, 1).components[0]->joke, c.comparedWithTrue);
}

// Only "false" itself turns needRepeatAudio off, and only "true" turns the others on. Neither case
// nor spaces are forgiven: "True" and " true" count as other words and leave each flag at its
// default.
INSTANTIATE_TEST_SUITE_P(
    Values, FlagRules,
    ::testing::Values(FlagCase{nullptr, false, true}, FlagCase{"true", true, true},
                      FlagCase{"True", false, true}, FlagCase{"TRUE", false, true},
                      FlagCase{"false", false, false}, FlagCase{"False", false, true},
                      FlagCase{"no", false, true}, FlagCase{"", false, true},
                      FlagCase{" true", false, true}),
    RowName());

struct NumberCase {
  const char* delay;  // nullptr: absent
  float expectedDelay;
  const char* pauseAfterFrame;
  int expectedPause;
};

class ComponentNumbers : public ScriptReadingTest,
                         public ::testing::WithParamInterface<NumberCase> {};

// An absent and an empty delay both give 0.2, while "x", which is present but no number, gives 0.
// pauseAfterFrame drops its fraction towards zero: 3.9 gives 3 and -0.7 gives 0, which keeps that
// row's step from being left out for a negative pause.
TEST_P(ComponentNumbers, DelayDefaultsTo02AndPauseAfterFrameTruncates) {
  const NumberCase& c = GetParam();
  std::string attributes = std::string("pauseAfterFrame=\"") + c.pauseAfterFrame + "\"";
  if (c.delay) attributes += std::string(" delay=\"") + c.delay + "\"";
  // The component has four images, since the highest row pauses after frame 4 and a pause past the
  // images would make the reader leave the step out.
  const auto steps = parse(
      script(part(disappearance(component({"f1.png", "f2.png", "f3.png", "g1.png"}, attributes)))));
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(asDisappearance(steps, 0).components[0]->delay, c.expectedDelay);
  EXPECT_EQ(asDisappearance(steps, 0).components[0]->pauseAfterFrame, c.expectedPause);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ComponentNumbers,
    ::testing::Values(NumberCase{nullptr, 0.2f, "3.9", 3}, NumberCase{"", 0.2f, "3", 3},
                      NumberCase{"0", 0.0f, "-0.7", 0}, NumberCase{"x", 0.0f, "2x", 2},
                      NumberCase{" 0.5", 0.5f, "", 0}, NumberCase{"1e-1", 0.1f, "4", 4}),
    RowName());

TEST_F(ScriptReadingTest, TheFigureImageRunsOnAcrossParts) {
  const auto steps = parse(script(
      part(action() + disappearance(component({"f1.png"}) + component({"f2.png", "f3.png"}))) +
      part(action(), "BODY")));
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(asAction(steps, 0).getFinalState().lastFigure, "white.png");
  const FinalState joined = asDisappearance(steps, 1).getFinalState();
  EXPECT_TRUE(joined.images.empty());
  // The last image of the last component becomes the figure; f1.png and f2.png are only passed
  // through on the way.
  EXPECT_EQ(joined.lastFigure, "f3.png");
  EXPECT_EQ(joined.tag, "");
  // A new Part does not reset the running figure image, so the BODY Action gets f3.png from the
  // joining in HEAD.
  EXPECT_EQ(asAction(steps, 2).getFinalState().lastFigure, "f3.png");
  EXPECT_EQ(asAction(steps, 2).partType, "BODY");
}

TEST_F(ScriptReadingTest, OtherElementsAndCommentsAmongTheStepsAreSkipped) {
  // Only an Action or Disappearance directly inside a Part counts. The Action in Intro lies
  // outside any Part, and the lower-case action is another element, since XML names are
  // case-sensitive. Note, the comment, the text and Pause drop out too, without cutting the
  // reading short: the joining after them is still read.
  const auto steps =
      parse(script("<Intro><Action>" + conversion({"a0.png"}) + "</Action></Intro>" +
                   part("<Note/><!-- an aside -->" + action() + "text<action/>" +
                        disappearance(component({"f1.png"})) + "<Pause time=\"1\"/>")));
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_NE(dynamic_cast<const ActionNode*>(steps[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<const Disappearance*>(steps[1].get()), nullptr);
}

struct AudioCase {
  const char* language;
  const char* audio;
  const char* expected;
};

class AudioFallback : public ScriptReadingTest, public ::testing::WithParamInterface<AudioCase> {};

TEST_P(AudioFallback, TheCurrentLanguageElseEnglish) {
  const AudioCase& c = GetParam();
  // The language must be set before parse, because the reader picks the text of one language and
  // keeps just that in audioText.
  Parameters::getInstance()->language = c.language;
  const std::string audio = c.audio;
  const auto steps = parse(script(part(action("", conversion({"a0.png"}) + audio) +
                                       disappearance(component({"f1.png"}) + audio))));
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(asAction(steps, 0).audioText, c.expected);
  EXPECT_EQ(asDisappearance(steps, 1).audioText, c.expected);
}

// English steps in when the current language is missing, has no text attribute or has an empty
// one. It does not work the other way: EN with only a French text gives an empty string, as does a
// step with no Audio at all.
INSTANTIATE_TEST_SUITE_P(
    Languages, AudioFallback,
    ::testing::Values(
        AudioCase{"FR", "<Audio><EN text=\"[hello]\"/></Audio>", "[hello]"},
        AudioCase{"FR", "<Audio><FR text=\"\"/><EN text=\"[hello]\"/></Audio>", "[hello]"},
        AudioCase{"FR", "<Audio><FR/><EN text=\"[hello]\"/></Audio>", "[hello]"},
        AudioCase{"FR", "<Audio><FR text=\"[bonjour]\"/><EN text=\"[hello]\"/></Audio>",
                  "[bonjour]"},
        AudioCase{"EN", "<Audio><FR text=\"[bonjour]\"/></Audio>", ""}, AudioCase{"BR", "", ""}),
    RowName());

TEST_F(ScriptReadingTest, AScriptThatIsNotXmlGivesNoStepsAndOneLine) {
  // An element left open, an empty text and plain words are all held to the same result: the
  // diagnostic and an empty list of steps, with no half-read lesson.
  for (const std::string& text :
       {std::string("<Figure><Part>"), std::string(""), std::string("not xml at all")}) {
    ::testing::internal::CaptureStdout();
    const auto steps = parse(text);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Error parsing 3\n") << text;
    EXPECT_TRUE(steps.empty());
  }
}

TEST_F(ScriptReadingTest, ThePlayerReadsTheCurrentCharactersScript) {
  writeScript(script(part(action() + action("autoNext=\"true\"") + action())));
  Player player;
  EXPECT_EQ(player.steps.size(), 3u);
  EXPECT_EQ(player.currentIndex, -1);
  EXPECT_TRUE(player.canNext());

  // Kept by hand: Owl takes Bear's place in instance and is destroyed at the end, so without this
  // pointer the fixture's character could not be put back.
  CurrentAnimalConfig* bear = CurrentAnimalConfig::instance;
  CurrentAnimalConfig::create("Owl", "000000", {0.5f, 0.5f}, {0, 0}, 0, 0);
  ::testing::internal::CaptureStdout();
  Player missing;  // Owl/Owl.xml does not exist
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Error parsing 3\n");
  EXPECT_TRUE(missing.steps.empty());
  EXPECT_FALSE(missing.canNext());
  EXPECT_TRUE(missing.canPrev(true));
  EXPECT_FALSE(missing.canPrev(false));
  CurrentAnimalConfig::destroyInstance();
  CurrentAnimalConfig::instance = bear;
}

// A script that breaks one of the player's limits at step 2, between two good steps.
struct LimitCase {
  const char* name;
  std::string before;                // the good step 1
  std::string broken;                // step 2
  const char* reason;                // part of the diagnostic
  const char* figure = "white.png";  // the last Action's figure image
};

class BrokenStep : public ScriptReadingTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(BrokenStep, IsLeftOutWithOneLineAndTheRestIsKept) {
  const LimitCase& c = GetParam();
  // The last step names g1.png alone, which identifies it as the script's step 3 when it moves up
  // to index 1. Its single image also fits after step 1, which leaves two or three.
  writeScript(script(part(c.before + c.broken + action("", conversion({"g1.png"})))));
  ::testing::internal::CaptureStdout();
  Player player;
  const std::string output = ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
  // The number in the diagnostic is the step's place in the script, counted from 1, not its index
  // among the steps that were kept.
  EXPECT_EQ(output.rfind("Lesson script Bear/Bear.xml: step 2 (", 0), 0u) << output;
  EXPECT_NE(output.find(c.reason), std::string::npos) << output;
  ASSERT_EQ(player.steps.size(), 2u);
  const auto* last = dynamic_cast<const ActionNode*>(player.steps[1].get());
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->conversions[0]->images[0], "g1.png");
  // A left-out Disappearance does not change the figure image of the Actions after it.
  EXPECT_EQ(last->getFinalState().lastFigure, c.figure);

  // The rest of the lesson plays to its end.
  int groups = 0;
  // Neither kept step sets autoNext, so each is a group of its own and the count is 2. The loop
  // shows that the later step can build its record from the state of step 1, which is now directly
  // before it.
  while (player.canNext()) {
    EXPECT_FALSE(player.playNext().empty());
    ++groups;
  }
  EXPECT_EQ(groups, 2);
  EXPECT_FALSE(player.playPrev(false).empty());
}

// These two serve as the good step 1 in the tables below. What counts is how many images they
// leave, three or two, because the next step has to start from them.
const std::string kThree = action("", conversion({"a0.png", "a1.png", "a2.png"}));
const std::string kTwo = action("", conversion({"a0.png", "a1.png"}));

// The limits concern counts, loaded frames and the pause. MoreComponentsThanLeft asks for three
// images where the step before leaves two, and PauseAfterFramePastTheImages asks for frame 3 of 2.
// The diagnostics count Conversions and Components from 1, so "Conversion 2" is the second one.
INSTANTIATE_TEST_SUITE_P(
    Limits, BrokenStep,
    ::testing::Values(
        LimitCase{"NoConversion", kThree, action("", ""), "no Conversion"},
        LimitCase{"EmptyFirstConversion", kThree, action("", conversion({})), "no img"},
        LimitCase{"FewerImagesThanTheFirst", kThree,
                  action("", conversion({"b0.png", "b1.png"}) + conversion({"b0.png"})),
                  "Conversion 2 has 1 img, fewer than the 2 of the first"},
        LimitCase{"MoreComponentsThanLeft", kTwo, kThree, "the Action before it leaves 2"},
        LimitCase{"ConversionFrameNotLoaded", kThree,
                  action("", conversion({"a0.png"}) + conversion({"nowhere.png"})),
                  "frame \"nowhere.png\" of Conversion 2 is not loaded"},
        LimitCase{"NoComponent", kThree, disappearance(""), "no Component"},
        LimitCase{"ComponentWithoutImg", kThree,
                  disappearance(component({"f1.png"}) + component({})), "Component 2 has no img"},
        LimitCase{"ComponentFrameNotLoaded", kThree,
                  disappearance(component({"f1.png", "nowhere.png"})),
                  "frame \"nowhere.png\" of Component 1 is not loaded"},
        LimitCase{"PauseAfterFramePastTheImages", kThree,
                  disappearance(component({"f1.png", "f2.png"}, "pauseAfterFrame=\"3\"")),
                  "pauses after frame 3 of 2"},
        LimitCase{"NegativePauseAfterFrame", kThree,
                  disappearance(component({"f1.png"}, "pauseAfterFrame=\"-2\"")),
                  "pauses after frame -2 of 1"},
        LimitCase{
            "PauseAfterFramePastTheImagesOfTheSecondComponent", kThree,
            disappearance(component({"f1.png"}) + component({"f2.png"}, "pauseAfterFrame=\"2\"")),
            "Component 2 pauses after frame 2 of 1"}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

// A selection letter that names no loose component loses only its own flight: the step keeps
// its narration, figure frames and title, with one line saying which letter went nowhere.
struct LetterCase {
  const char* name;
  std::string before;  // step 1
  const char* type;    // the selection of step 2's only component
  std::vector<int> flights;
  int loose;  // components beside the figure before step 2
};

class MissingLetter : public ScriptReadingTest, public ::testing::WithParamInterface<LetterCase> {};

// Unlike a broken step, the joining stays, so three steps are expected. With "ac" and two loose
// pieces, a is index 0 and flies, while c would be index 2, past the last index 1, and is dropped;
// the diagnostic then says that 2 lie beside the figure.
TEST_P(MissingLetter, SkipsOnlyThatFlightAndKeepsTheStep) {
  const LetterCase& c = GetParam();
  writeScript(script(
      part(c.before +
           disappearance(component({"f1.png", "f2.png"}, std::string("type=\"") + c.type + "\""),
                         "rotate=\"true\"") +
           action("", conversion({"g1.png"})))));
  ::testing::internal::CaptureStdout();
  Player player;
  const std::string output = ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
  EXPECT_EQ(output.rfind("Lesson script Bear/Bear.xml: step 2 (", 0), 0u) << output;
  EXPECT_NE(output.find("names a component"), std::string::npos) << output;
  EXPECT_NE(output.find("(" + std::to_string(c.loose) + " lie beside"), std::string::npos)
      << output;
  ASSERT_EQ(player.steps.size(), 3u);
  const auto* joining = dynamic_cast<const Disappearance*>(player.steps[1].get());
  ASSERT_NE(joining, nullptr);
  ASSERT_EQ(joining->components.size(), 1u);
  EXPECT_EQ(joining->components[0]->frames.size(), 2u) << "the figure frames are kept";
  std::vector<int> flying;
  // selectFlights gives only the flights whose pieces exist among the given number, so the missing
  // letter is left out here as well as reported at reading.
  for (const auto& flight : joining->components[0]->selectFlights(c.loose))
    flying.push_back(flight.index);
  EXPECT_EQ(flying, c.flights);
  // The figure the next Action is given is the joined one.
  EXPECT_EQ(asAction(player.steps, 2).getFinalState().lastFigure, "f2.png");
}

// The plus form also has to name a loose piece: "c+" with two pieces gives no flight at all. A
// capital B selects nothing, though three pieces are there. After a joining nothing is loose, so
// even "a" finds no piece; the joining that serves as step 1 there names no letter and adds no
// diagnostic of its own.
INSTANTIATE_TEST_SUITE_P(
    Letters, MissingLetter,
    ::testing::Values(
        LetterCase{"LetterPastTheComponents", kTwo, "ac", {0}, 2},
        LetterCase{"PlusFormPastTheComponents", kTwo, "c+", {}, 2},
        LetterCase{"SingleLetterPastTheComponents", kThree, "d", {}, 3},
        LetterCase{"NotALetter", kThree, "B", {}, 3},
        LetterCase{"LetterAfterADisappearance", disappearance(component({"f2.png"})), "a", {}, 0}),
    [](const ::testing::TestParamInfo<LetterCase>& info) { return info.param.name; });

}  // namespace
}  // namespace lesson_test
