/*
 * Finds the break places of a paragraph in two stages: candidate offsets come from ICU, or from
 * the spaces alone when ICU is unavailable, and each is then dropped or graded. A first scan over
 * the characters decides whether places without a space count as full breaks or as fallbacks. All
 * offsets are UTF-8 byte offsets, so they index the result directly.
 */
#include "engine/text/line_breaks.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <memory>

#include "engine/core/log.h"

namespace engine::text {

namespace {

// One iterator per thread, made at the first paragraph that needs it (opening the rules costs
// a fraction of a millisecond once); null when ICU's data cannot be opened.
icu::BreakIterator* lineIterator() {
  // The initialiser runs once per thread, so a failure is also remembered and reported once per
  // thread. Threads cannot share an iterator, since setText() changes its state.
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(
        icu::BreakIterator::createLineInstance(icu::Locale("und@lb=strict"), status));
    if (U_FAILURE(status)) {
      Log::diagnosticf("text",
                       "the line-breaking rules could not be opened (%s); lines break "
                       "at spaces only",
                       u_errorName(status));
      made.reset();
    }
    return made;
  }();
  return iterator.get();
}

bool isSpace(UChar32 c) {
  return c == U' ' || c == U'\t' || c == 0x3000;
}

bool isHangul(UChar32 c) {
  switch (u_getIntPropertyValue(c, UCHAR_LINE_BREAK)) {
    case U_LB_H2:
    case U_LB_H3:
    case U_LB_JL:
    case U_LB_JV:
    case U_LB_JT:
      return true;
    default:
      return false;
  }
}

// Characters of scripts written without spaces between words.
bool isWrittenWithoutSpaces(UChar32 c) {
  switch (u_getIntPropertyValue(c, UCHAR_LINE_BREAK)) {
    case U_LB_IDEOGRAPHIC:
    case U_LB_CONDITIONAL_JAPANESE_STARTER:
      return true;
    default:
      return isHangul(c);
  }
}

// Needs offset < text.size(). The macro advances offset, which is only the local copy. Malformed
// bytes give a negative value, which matches no space.
UChar32 charAt(std::string_view text, int32_t offset) {
  UChar32 c = 0;
  U8_NEXT(text.data(), offset, static_cast<int32_t>(text.size()), c);
  return c;
}

// Needs offset > 0, as it steps back one character from there.
UChar32 charBefore(std::string_view text, int32_t offset) {
  UChar32 c = 0;
  U8_PREV(text.data(), 0, offset, c);
  return c;
}

}  // namespace

std::vector<LineBreak> findLineBreaks(std::string_view paragraph) {
  std::vector<LineBreak> breaks(paragraph.size() + 1, LineBreak::NONE);
  const auto length = static_cast<int32_t>(paragraph.size());
  bool hasSpace = false;
  bool spacelessScript = false;
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(paragraph.data(), i, length, c);
    hasSpace = hasSpace || isSpace(c);
    spacelessScript = spacelessScript || isWrittenWithoutSpaces(c);
  }
  // Both conditions matter: a Chinese text without spaces must keep its places as PREFERRED.
  // Hangul counts here too, so in spaced Korean a place after a hyphen is only a FALLBACK.
  const bool spacesFirst = hasSpace && spacelessScript;

  std::vector<int32_t> places;
  icu::BreakIterator* iterator = lineIterator();
  UErrorCode status = U_ZERO_ERROR;
  // The UText refers to the paragraph's bytes without copying them, so the view must outlive its
  // use here.
  UText* text = iterator ? utext_openUTF8(nullptr, paragraph.data(), length, &status) : nullptr;
  if (text && U_SUCCESS(status)) {
    iterator->setText(text, status);
    for (int32_t at = iterator->first(); at != icu::BreakIterator::DONE; at = iterator->next())
      places.push_back(at);
    // The iterator keeps a shallow copy of the text: leave it pointing at none.
    iterator->setText(icu::UnicodeString());
  } else {
    // The place is recorded after the space: "ab cd" gives 3.
    for (int32_t i = 0; i < length;) {
      const UChar32 c = charAt(paragraph, i);
      U8_FWD_1(paragraph.data(), i, length);
      if (isSpace(c)) places.push_back(i);
    }
  }
  if (text) utext_close(text);

  for (const int32_t at : places) {
    // The iterator also reports 0 and the length. Skipping them keeps the character reads on both
    // sides in range.
    if (at <= 0 || at >= length) continue;
    const UChar32 before = charBefore(paragraph, at);
    const UChar32 after = charAt(paragraph, at);
    const bool afterSpace = isSpace(before);
    if (!afterSpace && (isHangul(before) || isHangul(after))) continue;
    // "你好 世界" gets FALLBACK at 3 and 10 and PREFERRED at 7, after the space. "你好世界" gets PREFERRED
    // at 3, 6 and 9.
    breaks[static_cast<size_t>(at)] =
        spacesFirst && !afterSpace ? LineBreak::FALLBACK : LineBreak::PREFERRED;
  }
  return breaks;
}

}  // namespace engine::text
