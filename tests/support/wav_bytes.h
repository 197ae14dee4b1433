// Builders for WAV file bytes, so that every test fixture (valid or hostile) is written out
// in the test itself, piece by piece.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wav_bytes {

std::string u16(uint16_t value);
std::string u32(uint32_t value);
// A chunk with its true length.
std::string chunk(const std::string& label, const std::string& payload);
// The 16 bytes of a PCM format chunk's payload.
std::string format(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t blockAlign,
                   uint16_t tag = 1);
// A consistent format payload for the given layout.
std::string pcmFormat(uint16_t channels, uint32_t rate, uint16_t bits);
// "RIFF", a length and "WAVE" in front of the body.
std::string riff(const std::string& body);
std::string samples16(const std::vector<short>& values);
// A complete canonical 16-bit file.
std::string wav16(uint16_t channels, uint32_t rate, const std::vector<short>& values);

std::vector<short> sine(double frequency, double seconds, uint32_t rate, double amplitude = 12000);

}  // namespace wav_bytes
