// Narration expressions: how a script's text becomes the files a narration plays, and which
// alternative the two random draws pick.
#include "audio/narration_expression.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/audio/scripted_random.h"

namespace {

struct SplitCase {
  const char* text;
  char separator;
  std::vector<std::string> insides;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, KeepsTheInsidesOfPiecesLongerThanThree) {
  const SplitCase& c = GetParam();
  EXPECT_EQ(NarrationExpression::split(c.text, c.separator), c.insides);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, SplitTest,
    ::testing::Values(SplitCase{"[one]+[two]", '+', {"one", "two"}},
                      // Any first and last character are marks, matching or not.
                      SplitCase{"xaby", '+', {"ab"}},
                      // Exactly four characters is the shortest piece kept.
                      SplitCase{"[ab]+[c]+++[defg]", '+', {"ab", "defg"}}, SplitCase{"", '+', {}},
                      SplitCase{"+", '+', {}},
                      // Other separators stay inside the piece.
                      SplitCase{"[a-b,c]", '+', {"a-b,c"}}));

struct ParseCase {
  const char* name;
  const char* text;
  std::vector<int> draws;
  std::vector<std::string> files;
  size_t drawsTaken = 0;
  bool forVoice = false;
  bool voiceSource = false;
  const char* language = "EN";
};

void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << c.name;
}

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, PlaysTheFilesTheExpressionNames) {
  const ParseCase& c = GetParam();
  ScriptedRandom::script(c.draws);
  const NarrationFiles parsed =
      NarrationExpression::parse(c.text, c.language, c.forVoice, ScriptedRandom::draw);
  EXPECT_EQ(parsed.files, c.files);
  EXPECT_EQ(parsed.voiceSource, c.voiceSource);
  EXPECT_EQ(ScriptedRandom::taken(), c.drawsTaken);
}

const char* const kPromotion =
    "[{encouragement},{encouragement2},{encouragement3},{encouragement4},{encouragement5},"
    "{encouragement6},{encouragement7},{encouragement8},{encouragement9},{encouragement10},"
    "{encouragement11},{encouragement12}]";

INSTANTIATE_TEST_SUITE_P(
    Expressions, ParseTest,
    ::testing::Values(
        ParseCase{"OneName", "[encouragement7]", {}, {"EN/encouragement7.mp3"}},
        ParseCase{"LanguageFolder", "[hello]", {}, {"BR/hello.mp3"}, 0, false, false, "BR"},
        // (5 * (1 mod 23)) mod 12 = 5: the sixth name.
        ParseCase{"PromotionPhrase", kPromotion, {1, 5}, {"EN/encouragement6.mp3"}, 2},
        ParseCase{
            "FirstWhenR1IsAMultipleOf23", "[{first},{second}]", {46, 12345}, {"EN/first.mp3"}, 2},
        ParseCase{"SecondAlternative", "[{first},{second}]", {1, 1}, {"EN/second.mp3"}, 2},
        // Drawn the other way round, (1 * (23 mod 23)) would not give 1.
        ParseCase{"R1IsDrawnFirst", "[{first},{second}]", {1, 23}, {"EN/second.mp3"}, 2},
        // 2147483647 * 22 wraps in 32 bits to 4294967274, a multiple of 3; unwrapped it is not.
        ParseCase{
            "ProductWrapsUnsigned", "[{zero},{one},{two}]", {22, 2147483647}, {"EN/zero.mp3"}, 2},
        // One alternative: the item's inside, marks and all, is the name.
        ParseCase{"SingleAlternativeKeepsItsMarks", "[{name}]", {}, {"EN/{name}.mp3"}},
        ParseCase{"NamesInTurn", "[{one}-{two}]", {}, {"EN/one.mp3", "EN/two.mp3"}},
        // Each '-' piece is too short, so the whole inside is one name.
        ParseCase{"ShortDashPiecesMakeOneName", "[{a}-{b}]", {}, {"EN/{a}-{b}.mp3"}},
        ParseCase{"ItemsInTurn",
                  "[first]+[{x1}-{y2}]+[last]",
                  {},
                  {"EN/first.mp3", "EN/x1.mp3", "EN/y2.mp3", "EN/last.mp3"}},
        ParseCase{"ShortItemIsLost", "[a]+[hello]", {}, {"EN/hello.mp3"}},
        ParseCase{"EmptyExpression", "", {}, {}},
        ParseCase{"ChosenAlternativeWithNamesInTurn",
                  "[<{one}-{two}>,<three>]",
                  {23, 7},
                  {"EN/one.mp3", "EN/two.mp3"},
                  2},
        ParseCase{"EveryItemDrawsAgain",
                  "[{a1},{b1}]+[{a2},{b2}]",
                  {1, 1, 23, 1},
                  {"EN/b1.mp3", "EN/a2.mp3"},
                  4},
        // The pitched voice: the first single name ends the parsing with its voice source.
        ParseCase{"VoiceSource", "[phrase]", {}, {"EN/phrase.wav"}, 0, true, true},
        ParseCase{"VoiceDropsWhatCameBefore",
                  "[{a1}-{b2}]+[phrase]+[other]",
                  {},
                  {"EN/phrase.wav"},
                  0,
                  true,
                  true},
        ParseCase{"VoiceDrawsNoMore",
                  "[{hi1},{hey}]+[{p1},{p2}]",
                  {1, 1, 1, 1},
                  {"EN/hey.wav"},
                  2,
                  true,
                  true},
        ParseCase{"VoiceReplacesEveryMp3", "[x.mp3y]", {}, {"EN/x.wavy.wav"}, 0, true, true},
        // No single name: an ordinary narration of the names.
        ParseCase{"VoiceWithoutSingleName",
                  "[{a1}-{b2}]",
                  {},
                  {"EN/a1.mp3", "EN/b2.mp3"},
                  0,
                  true,
                  false}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

}  // namespace
