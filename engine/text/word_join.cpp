/*
 * Builds the sentence from left to right, deciding at each seam from the two characters that meet
 * there whether a blank goes in.
 */
#include "engine/text/word_join.h"

#include <unicode/uscript.h>
#include <unicode/utf8.h>

namespace engine::text {

namespace {

// The text must not be empty, which joinWords() ensures by skipping empty pieces.
char32_t firstChar(std::string_view text) {
  UChar32 c = 0;
  int32_t i = 0;
  U8_NEXT(text.data(), i, static_cast<int32_t>(text.size()), c);
  return static_cast<char32_t>(c);
}

char32_t lastChar(std::string_view text) {
  UChar32 c = 0;
  auto i = static_cast<int32_t>(text.size());
  U8_PREV(text.data(), 0, i, c);
  return static_cast<char32_t>(c);
}

}  // namespace

bool isSetWithoutSpaces(char32_t c) {
  // By the script extensions, so the marks both kana share ("ー") count too.
  const auto code = static_cast<UChar32>(c);
  return uscript_hasScript(code, USCRIPT_HAN) || uscript_hasScript(code, USCRIPT_HIRAGANA) ||
         uscript_hasScript(code, USCRIPT_KATAKANA);
}

std::string joinWords(std::initializer_list<std::string_view> pieces) {
  std::string joined;
  for (const std::string_view piece : pieces) {
    if (piece.empty()) continue;
    // One spaceless character on either side is enough to drop the blank. {"Level", "", "3"} gives
    // "Level 3" with a single blank, since the empty piece makes no seam.
    if (!joined.empty() && !isSetWithoutSpaces(lastChar(joined)) &&
        !isSetWithoutSpaces(firstChar(piece)))
      joined += ' ';
    joined += piece;
  }
  return joined;
}

}  // namespace engine::text
