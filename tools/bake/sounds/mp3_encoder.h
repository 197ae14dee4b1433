// MP3 encoding in the baker's own process, through libmp3lame with the settings the baker has
// always given the lame command (`lame --noreplaygain -q 2 --cbr -b 128 -m m`): the same bytes,
// LAME's info frame included, without starting a program for every phrase and sound.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bake {

// Mono 16-bit samples → a 128 kbit/s constant-rate mono MP3 file's bytes. Throws BakeError.
std::string encodeMp3(const std::vector<int16_t>& samples, int sampleRate);

}  // namespace bake
