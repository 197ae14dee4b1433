// The break places of a paragraph byte by byte: the text's ends, bad bytes and the tiers of a
// Chinese or Japanese text with spaces.
#include "engine/text/line_breaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::text::findLineBreaks;
using engine::text::LineBreak;

TEST(LineBreaks, BadBytesAndEdgesAreNeverBreaks) {
  EXPECT_EQ(findLineBreaks(""), std::vector<LineBreak>{LineBreak::NONE});
  const std::string text = "ab \xff\xfe cd \xe3\x81";  // a stray pair and a cut "ぁ"
  const std::vector<LineBreak> breaks = findLineBreaks(text);
  ASSERT_EQ(breaks.size(), text.size() + 1);
  EXPECT_EQ(breaks.front(), LineBreak::NONE);
  EXPECT_EQ(breaks.back(), LineBreak::NONE);
  EXPECT_EQ(breaks[3], LineBreak::PREFERRED);  // after "ab "
  EXPECT_EQ(breaks[9], LineBreak::PREFERRED);  // after "cd "
  EXPECT_EQ(breaks[10], LineBreak::NONE);      // inside the cut character
}

struct PlacesCase {
  const char* name;
  std::string text;
  // Each byte offset that starts a new line, with its grade; every other offset is NONE.
  std::vector<std::pair<size_t, LineBreak>> places;
};

TEST(LineBreaks, PlacesAndTheirGrades) {
  const LineBreak P = LineBreak::PREFERRED;
  const LineBreak F = LineBreak::FALLBACK;
  const std::vector<PlacesCase> cases = {
      {"Latin: after blanks and hyphens", "ab cd-ef", {{3, P}, {6, P}}},
      {"no break before \"!\" even after a blank", "oui !", {}},
      {"Japanese with spaces: the places between characters fall back",
       "ねこ いぬ",
       {{3, F}, {7, P}, {10, F}}},
      {"Japanese without spaces: no small kana or \"。\" starts a line", "きゃっと。", {{9, P}}},
      {"Chinese: no opening bracket ends a line", "三（七）", {{3, P}}},
      {"Korean: at blanks only", "한국어 단어", {{10, P}}},
      {"Korean next to Latin: still at blanks only", "앱app 다른", {{7, P}}},
  };
  for (const PlacesCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<LineBreak> expected(c.text.size() + 1, LineBreak::NONE);
    for (const auto& [at, grade] : c.places)
      expected[at] = grade;
    EXPECT_EQ(findLineBreaks(c.text), expected);
  }
}

}  // namespace
