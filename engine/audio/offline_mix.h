// Private to engine/audio: what the offline backend heard, and how it becomes one WAV file.
//
// Every voice (one play of one file) is a decoded sound plus the stretches of virtual time
// during which it sounded. Rendering places the samples at those times (continuing across
// pauses, wrapping for loops), sums all voices in 32 bits and clips to 16 bits; the rest is
// silence.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::audio_detail {

constexpr int MIX_SAMPLE_RATE = 44100;
constexpr int MIX_CHANNEL_COUNT = 2;

// Interleaved 16-bit stereo at MIX_SAMPLE_RATE.
struct DecodedSound {
  std::vector<int16_t> samples;
  uint64_t frames() const { return samples.size() / MIX_CHANNEL_COUNT; }
  double seconds() const { return static_cast<double>(frames()) / MIX_SAMPLE_RATE; }
};

struct Segment {
  double from = 0;  // virtual seconds
  double to = 0;
  float volume = 1.0f;
};

struct VoiceTrack {
  std::shared_ptr<const DecodedSound> sound;
  std::vector<Segment> segments;
  // Seconds of the sound to play in all (its length, or whole passes); none while it loops.
  std::optional<double> playLimit;
};

uint64_t framesAt(double seconds);

// Writes `totalFrames` frames of the mix to `path`, atomically.
bool renderMix(const std::vector<const VoiceTrack*>& tracks, uint64_t totalFrames,
               const std::string& path, std::string* error);

}  // namespace engine::audio_detail
