/*
 * Assembles WAV bytes from the bottom up: the integer writers emit little-endian bytes, the chunk
 * and format builders join those, and wav16 nests both chunks in the RIFF wrapper. Sizes come from
 * the payload strings, while layout numbers are written as given. Every builder returns a plain
 * string, so a test can concatenate or alter the pieces.
 */
#include "wav_bytes.h"

#include <cmath>
#include <numbers>

namespace wav_bytes {

std::string u16(uint16_t value) {
  return {char(value & 0xff), char(value >> 8)};
}

std::string u32(uint32_t value) {
  // Low half first: 44100 (0xAC44) becomes the bytes 44 AC 00 00.
  return u16(uint16_t(value & 0xffff)) + u16(uint16_t(value >> 16));
}

std::string chunk(const std::string& label, const std::string& payload) {
  return label + u32(uint32_t(payload.size())) + payload;
}

std::string format(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t blockAlign,
                   uint16_t tag) {
  return u16(tag) + u16(channels) + u32(rate) + u32(rate * blockAlign) + u16(blockAlign) +
         u16(bits);
}

std::string pcmFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
  return format(channels, rate, bits, uint16_t(channels * bits / 8));
}

std::string riff(const std::string& body) {
  // The added 4 counts "WAVE", which lies inside the RIFF length.
  return "RIFF" + u32(uint32_t(body.size() + 4)) + "WAVE" + body;
}

std::string samples16(const std::vector<short>& values) {
  std::string bytes;
  for (short value : values)
    bytes += u16(uint16_t(value));
  return bytes;
}

std::string wav16(uint16_t channels, uint32_t rate, const std::vector<short>& values) {
  return riff(chunk("fmt ", pcmFormat(channels, rate, 16)) + chunk("data", samples16(values)));
}

std::vector<short> sine(double frequency, double seconds, uint32_t rate, double amplitude) {
  // A fraction of a sample is cut off: 0.01 s at 11025 Hz gives 110 values.
  std::vector<short> values(size_t(seconds * rate));
  for (size_t i = 0; i < values.size(); ++i) {
    values[i] =
        short(std::lround(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate)));
  }
  return values;
}

}  // namespace wav_bytes
