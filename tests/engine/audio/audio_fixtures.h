// Sound files made for the audio tests, and a reader for the offline backend's mix.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace audio_testing {

constexpr int RATE = 44100;

// 16-bit PCM WAV bytes of interleaved stereo samples.
std::string wavBytes(const std::vector<int16_t>& interleaved, int rate = RATE, int channels = 2);
// Stereo, every sample equal to `value`, exactly round(seconds * RATE) frames: mixes of such
// files can be checked sample by sample.
std::string constantWav(double seconds, int16_t value);
// Stereo, the sample of frame i is i (for a length under 32768 frames): shows which part of a
// sound lands where.
std::string rampWav(int frames);
// A 440 Hz tone, for the MP3 encoder.
std::string toneWav(double seconds);

// Encodes a WAV file with lame. False (with the reason) when lame is missing or fails.
bool encodeMp3(const std::string& wavPath, const std::string& mp3Path, std::string& why);

struct Mix {
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved
  size_t frames() const { return channels ? samples.size() / channels : 0; }
  int16_t left(size_t frame) const { return samples[frame * channels]; }
};
// Reads a 16-bit PCM WAV file; an empty Mix when it is not one.
Mix readWav(const std::string& path);

// "" when every frame in [from, to) has `value` in both channels; otherwise the first frame
// that does not, for the failure message.
std::string framesEqual(const Mix& mix, size_t from, size_t to, int16_t value);

}  // namespace audio_testing
