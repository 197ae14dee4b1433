// Joins pieces of a sentence (a text, a number, a text) as the language writes them: with a
// blank between, except where a Chinese or Japanese character meets the other piece, since
// those scripts put no blank between words, nor around a number ("准备3种颜色", "3しょく").
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine::text {

// Han, hiragana and katakana (Hangul is written with blanks).
bool isSetWithoutSpaces(char32_t c);

std::string joinWords(std::initializer_list<std::string_view> pieces);

}  // namespace engine::text
