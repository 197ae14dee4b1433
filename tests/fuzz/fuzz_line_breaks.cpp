// Feeds arbitrary bytes to the line breaker as a paragraph of a label (a typed name reaches it
// too) and to the word joiner. Besides the sanitizers it checks what the label layout relies
// on: one place per byte and one for the end, neither end a break, and no break inside a
// well-formed character.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/utf8.h>

#include "engine/text/line_breaks.h"
#include "engine/text/word_join.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

// Where each character starts, as ICU's UTF-8 reading steps (a bad byte is one character).
std::vector<bool> characterStarts(const uint8_t* data, size_t size) {
  std::vector<bool> starts(size + 1, false);
  int32_t i = 0;
  const auto length = static_cast<int32_t>(size);
  while (i < length) {
    starts[static_cast<size_t>(i)] = true;
    UChar32 c = 0;
    U8_NEXT(data, i, length, c);
  }
  starts[size] = true;
  return starts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<engine::text::LineBreak> breaks = engine::text::findLineBreaks(text);
  check(breaks.size() == size + 1);
  check(breaks.front() == engine::text::LineBreak::NONE);
  check(breaks.back() == engine::text::LineBreak::NONE);
  const std::vector<bool> starts = characterStarts(data, size);
  for (size_t i = 0; i <= size; ++i)
    if (breaks[i] != engine::text::LineBreak::NONE) check(starts[i]);
  const size_t half = size / 2;
  const std::string joined = engine::text::joinWords({text.substr(0, half), text.substr(half)});
  check(joined.size() == size || joined.size() == size + 1);
  return 0;
}
