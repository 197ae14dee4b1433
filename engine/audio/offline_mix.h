// Private to engine/audio: what the offline backend heard, and how it becomes one WAV file.
//
// Every voice (one play of one file) is a decoded sound plus the stretches of virtual time
// during which it sounded. Rendering places the samples at those times (continuing across
// pauses, wrapping for loops), sums all voices in 32 bits and clips to 16 bits; the rest is
// silence.
#pragma once

#include <cstdint>
#include <functional>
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

class MixSpool;

uint64_t framesAt(double seconds);

// The frame after the last one in which the track sounds (0 when it never does).
uint64_t endFrameOf(const VoiceTrack& track);

// Sums the tracks over the frames [from, to), clipped to 16 bits, and hands the interleaved
// samples to `sink` a block at a time; false as soon as the sink says so.
bool renderFrames(const std::vector<const VoiceTrack*>& tracks, uint64_t from, uint64_t to,
                  const std::function<bool(const int16_t* samples, size_t count)>& sink);

// Writes `totalFrames` frames of the mix to `path`, atomically. With a spool, its frames come
// first and the tracks need only cover the frames after them.
bool renderMix(const std::vector<const VoiceTrack*>& tracks, uint64_t totalFrames,
               const std::string& path, std::string* error, const MixSpool* spool = nullptr);

}  // namespace engine::audio_detail
