// UTF-8 helpers for text entry and layout: code-point decoding, counting and cutting on
// code-point boundaries, so a length limit or a backspace never splits a multi-byte character.
// Invalid bytes count as one code point each (U+FFFD), so hostile text cannot stall a loop.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::utf8 {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the code point at byte offset `pos` and moves `pos` past it.
char32_t decode(std::string_view text, size_t& pos);
// Number of code points.
size_t length(std::string_view text);
// The first `count` code points.
std::string_view prefix(std::string_view text, size_t count);
// Byte offset of the start of the last code point (0 for empty text).
size_t lastCharStart(std::string_view text);
// Appends one code point as UTF-8.
void append(std::string& out, char32_t cp);

}  // namespace engine::utf8
