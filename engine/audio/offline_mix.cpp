/*
 * Turns voice tracks into clipped 16-bit samples and, through renderMix, into a WAV file.
 * placementsOf flattens the segments of each track into frame ranges that know where in the sound
 * they begin. Both endFrameOf and renderFrames work from that list, so the length found and the
 * samples rendered follow the same rules. Rendering goes block by block, which keeps the sum
 * buffer the same size however long the mix is.
 */
#include "engine/audio/offline_mix.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/mix_spool.h"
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

// Carries the source position from segment to segment, so a voice resumes where it paused:
// segments of 1 s to 2 s and 5 s to 6 s get source starts 0 and 44100. Tracks with no sound or an
// empty one are dropped, which keeps the modulo in mixInto from dividing by zero. The placements
// borrow the sounds, so the tracks must outlive them.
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
  // The block may begin inside the placement: with outFrom 65000, sourceFrom 0 and a 500-frame
  // sound, the block at 65536 starts with played 536 and index 36. The limit is checked against
  // played, which does not wrap at the sound's end; index does.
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

// Segment ends are rounded as absolute times, so two segments that meet at one time meet on one
// frame, with no gap or overlap.
uint64_t framesAt(double seconds) {
  return seconds <= 0 ? 0 : static_cast<uint64_t>(std::llround(seconds * MIX_SAMPLE_RATE));
}

uint64_t endFrameOf(const VoiceTrack& track) {
  uint64_t end = 0;
  for (const Placement& p : placementsOf({&track})) {
    if (p.outTo <= p.outFrom || p.sourceFrom >= p.sourceLimit) continue;
    // A loop's limit is UINT64_MAX: compared as lengths, so nothing wraps.
    const uint64_t playable = p.sourceLimit - p.sourceFrom;
    // With 40 frames left to play, a placement over output frames 500 to 600 ends at 540.
    end = std::max(end, p.outTo - p.outFrom <= playable ? p.outTo : p.outFrom + playable);
  }
  return end;
}

bool renderFrames(const std::vector<const VoiceTrack*>& tracks, uint64_t from, uint64_t to,
                  const std::function<bool(const int16_t* samples, size_t count)>& sink) {
  const std::vector<Placement> placements = placementsOf(tracks);
  std::vector<int32_t> sums;
  std::vector<int16_t> clipped;
  for (uint64_t blockFrom = from; blockFrom < to; blockFrom += BLOCK_FRAMES) {
    const uint64_t frames = std::min(BLOCK_FRAMES, to - blockFrom);
    sums.assign(frames * MIX_CHANNEL_COUNT, 0);
    for (const Placement& placement : placements)
      mixInto(sums, blockFrom, placement);
    clipped.resize(sums.size());
    for (size_t i = 0; i < sums.size(); ++i)
      clipped[i] = static_cast<int16_t>(std::clamp(sums[i], -32768, 32767));
    if (!sink(clipped.data(), clipped.size())) return false;
  }
  return true;
}

bool renderMix(const std::vector<const VoiceTrack*>& tracks, uint64_t totalFrames,
               const std::string& path, std::string* error, const MixSpool* spool) {
  WavMixWriter writer;
  if (!writer.open(path, MIX_SAMPLE_RATE, MIX_CHANNEL_COUNT, totalFrames, error)) return false;
  uint64_t from = 0;
  if (spool) {
    if (spool->frames() > totalFrames) {
      if (error) *error = "the mix ends before what was already summed of it";
      writer.abandon();
      return false;
    }
    if (!spool->copyTo(writer, error)) {
      writer.abandon();
      return false;
    }
    from = spool->frames();
  }
  const bool written = renderFrames(
      tracks, from, totalFrames,
      [&](const int16_t* samples, size_t count) { return writer.write(samples, count, error); });
  // No abandon() is needed here: the sink fails only when write() does, and write() has already
  // abandoned the file.
  if (!written) return false;
  return writer.commit(error);
}

}  // namespace engine::audio_detail
