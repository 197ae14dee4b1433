// The audio tools as the sound, music and speech stages call them, with the settings that keep
// their output byte-stable: sox with -R (fixed random seeds) and -D (no dither); LAME (the
// library, in this process) without ReplayGain analysis and without ID3 tags (its own info
// frame, which carries the encoder delay that gapless players need, has no date in it).
#pragma once

#include <string>
#include <vector>

#include "tools/bake/core/stage.h"

namespace bake {

constexpr int kSampleRate = 44100;

// sox -R -D <inputs...> <output> <effects...>; `inputs` may be {"-n"} for pure synthesis.
void runSox(BuildContext& context, const std::vector<std::string>& inputs,
            const std::string& output, const std::vector<std::string>& effects);
// Mono 16-bit WAV → MP3 at 128 kbit/s constant rate: the bytes `lame --noreplaygain -q 2 --cbr
// -b 128 -m m` writes, encoded in this process (mp3_encoder.h).
void runLame(BuildContext& context, const std::string& wav, const std::string& mp3);

// Mono 16-bit PCM samples of a WAV file that sox wrote, and its sample rate when asked.
// Throws BakeError.
std::vector<int16_t> readWavSamples(const std::string& path, int* sampleRate = nullptr);
// A plain 44-byte-header PCM WAV, mono, 16-bit.
std::string encodeWav(const std::vector<int16_t>& samples, int sampleRate);

// Splits on blanks and tabs.
std::vector<std::string> splitWords(const std::string& text);

}  // namespace bake
