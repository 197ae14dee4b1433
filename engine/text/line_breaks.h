// Where a paragraph of UTF-8 text may be broken into lines: the Unicode line-breaking rules
// (ICU's, in their strict form, so no small kana or closing punctuation starts a line and no
// opening punctuation ends one), with two tailorings the rules leave to the typesetter:
// - Korean is set with its words whole: a place next to a Hangul character is a break only
//   after a space;
// - a Chinese or Japanese text that has spaces of its own breaks at them where it can; the
//   places between its characters are kept as a fallback for a phrase wider than the line.
// Places inside a character, and the text's ends, are never breaks.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine::text {

enum class LineBreak : uint8_t {
  NONE,
  // Allowed by the rules, but taken only when no PREFERRED place fits on the line.
  FALLBACK,
  PREFERRED,
};

// One entry per byte offset of `paragraph` and one for its end: whether a new line may start
// at that offset. The paragraph should hold no line feed (the caller splits at those).
std::vector<LineBreak> findLineBreaks(std::string_view paragraph);

}  // namespace engine::text
