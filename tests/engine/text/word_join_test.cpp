// Pieces of a sentence joined with blanks, except next to Chinese or Japanese characters.
#include "engine/text/word_join.h"

#include <gtest/gtest.h>

namespace {

using engine::text::joinWords;

TEST(JoinWords, BlanksOnlyWhereTheLanguageWritesThem) {
  EXPECT_EQ(joinWords({"Prepare", "3", "colors of clay"}), "Prepare 3 colors of clay");
  EXPECT_EQ(joinWords({"Приготовь", "3", "цвета пластилина"}), "Приготовь 3 цвета пластилина");
  EXPECT_EQ(joinWords({"准备", "3", "种颜色的彩泥"}), "准备3种颜色的彩泥");
  EXPECT_EQ(joinWords({"ねんどを", "3", "しょく よういしてね"}), "ねんどを3しょく よういしてね");
  EXPECT_EQ(joinWords({"カラー", "3"}), "カラー3");                                    // katakana
  EXPECT_EQ(joinWords({"준비할", "3", "가지 클레이 색"}), "준비할 3 가지 클레이 색");  // Hangul
  // An empty piece adds no blank; a missing key's text (Latin) joins with blanks.
  EXPECT_EQ(joinWords({"", "3", "COLORS_OF_CLAY"}), "3 COLORS_OF_CLAY");
  EXPECT_EQ(joinWords({}), "");
}

}  // namespace
