#include "engine/audio/offline_mix.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/wav_mix_writer.h"

namespace engine::audio_detail {

namespace {

constexpr uint64_t BLOCK_FRAMES = 1 << 16;

// One stretch of output fed from one sound, starting at a given frame of that sound.
struct Placement {
  const DecodedSound* sound = nullptr;
  uint64_t outFrom = 0;
  uint64_t outTo = 0;
  uint64_t sourceFrom = 0;
  uint64_t sourceLimit = 0;  // frames of the sound that may be played; UINT64_MAX for loops
  float volume = 1.0f;
};

std::vector<Placement> placementsOf(const std::vector<const VoiceTrack*>& tracks) {
  std::vector<Placement> placements;
  for (const VoiceTrack* track : tracks) {
    if (!track->sound || track->sound->frames() == 0) continue;
    const uint64_t limit = track->playLimit ? framesAt(*track->playLimit) : UINT64_MAX;
    uint64_t position = 0;
    for (const Segment& segment : track->segments) {
      const uint64_t from = framesAt(segment.from);
      const uint64_t to = std::max(from, framesAt(segment.to));
      if (position >= limit) break;
      placements.push_back({track->sound.get(), from, to, position, limit, segment.volume});
      position += to - from;
    }
  }
  return placements;
}

void mixInto(std::vector<int32_t>& block, uint64_t blockFrom, const Placement& p) {
  const uint64_t blockTo = blockFrom + block.size() / MIX_CHANNEL_COUNT;
  const uint64_t from = std::max(blockFrom, p.outFrom);
  const uint64_t to = std::min(blockTo, p.outTo);
  if (from >= to) return;
  const uint64_t length = p.sound->frames();
  uint64_t played = p.sourceFrom + (from - p.outFrom);
  uint64_t index = played % length;
  const int16_t* samples = p.sound->samples.data();
  const bool unity = p.volume == 1.0f;
  for (uint64_t frame = from; frame < to && played < p.sourceLimit; ++frame, ++played) {
    int32_t* out = &block[(frame - blockFrom) * MIX_CHANNEL_COUNT];
    const int16_t* in = &samples[index * MIX_CHANNEL_COUNT];
    for (int c = 0; c < MIX_CHANNEL_COUNT; ++c)
      out[c] += unity ? in[c] : static_cast<int32_t>(std::lround(in[c] * p.volume));
    if (++index == length) index = 0;
  }
}

}  // namespace

uint64_t framesAt(double seconds) {
  return seconds <= 0 ? 0 : static_cast<uint64_t>(std::llround(seconds * MIX_SAMPLE_RATE));
}

bool renderMix(const std::vector<const VoiceTrack*>& tracks, uint64_t totalFrames,
               const std::string& path, std::string* error) {
  const std::vector<Placement> placements = placementsOf(tracks);
  WavMixWriter writer;
  if (!writer.open(path, MIX_SAMPLE_RATE, MIX_CHANNEL_COUNT, totalFrames, error)) return false;
  std::vector<int32_t> sums;
  std::vector<int16_t> clipped;
  for (uint64_t blockFrom = 0; blockFrom < totalFrames; blockFrom += BLOCK_FRAMES) {
    const uint64_t frames = std::min(BLOCK_FRAMES, totalFrames - blockFrom);
    sums.assign(frames * MIX_CHANNEL_COUNT, 0);
    for (const Placement& placement : placements)
      mixInto(sums, blockFrom, placement);
    clipped.resize(sums.size());
    for (size_t i = 0; i < sums.size(); ++i)
      clipped[i] = static_cast<int16_t>(std::clamp(sums[i], -32768, 32767));
    if (!writer.write(clipped.data(), clipped.size(), error)) return false;
  }
  return writer.commit(error);
}

}  // namespace engine::audio_detail
