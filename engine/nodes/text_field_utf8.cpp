/*
 * Turns UTF-8 bytes into code points and back. decode alone decides where a character ends:
 * length, prefix and lastCharStart step through the text with it, so they agree on the boundaries
 * even in malformed text. append goes the other way and does not check the code point it is given.
 */
#include "engine/nodes/text_field_utf8.h"

namespace engine::utf8 {

namespace {

bool isContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

}  // namespace

// pos must be below text.size(), as the lead byte is read unchecked. Every path moves pos on by at
// least one byte, which is what ends the loops below.
char32_t decode(std::string_view text, size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  size_t extra = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    ++pos;
    return kReplacement;
  }
  // A three-byte lead at pos 4 needs index 6, so a 6-byte text stops here. Just the lead is
  // skipped; the bytes after it are decoded on their own.
  if (pos + extra >= text.size()) {  // cut short at the end
    ++pos;
    return kReplacement;
  }
  for (size_t i = 1; i <= extra; ++i) {
    const auto c = static_cast<unsigned char>(text[pos + i]);
    if (!isContinuation(c)) {
      ++pos;
      return kReplacement;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  pos += extra + 1;
  // Overlong forms and surrogates are as invalid as stray bytes.
  static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  // C0 80 gives 0, below the 0x80 minimum for one extra byte. pos is already past both bytes, so
  // they count as one replacement.
  if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

size_t length(std::string_view text) {
  size_t count = 0;
  for (size_t pos = 0; pos < text.size(); ++count)
    decode(text, pos);
  return count;
}

std::string_view prefix(std::string_view text, size_t count) {
  size_t pos = 0;
  for (size_t i = 0; i < count && pos < text.size(); ++i)
    decode(text, pos);
  return text.substr(0, pos);
}

size_t lastCharStart(std::string_view text) {
  // Walk forwards: walking back over continuation bytes would disagree with decode() on
  // malformed text.
  size_t last = 0;
  for (size_t pos = 0; pos < text.size();) {
    last = pos;
    decode(text, pos);
  }
  return last;
}

void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace engine::utf8
