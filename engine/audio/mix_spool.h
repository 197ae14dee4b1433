// Private to engine/audio: the beginning of an offline mix that can no longer change, already
// summed. A long run with --audio-out would otherwise keep every sound it ever played (each
// phrase said, long uncached) until the mix is written at its end. The samples go to an
// anonymous scratch file (tmpfile: it has no name and goes with the process), and the final
// mix copies them before it renders the rest.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio/offline_mix.h"

namespace engine {
class WavMixWriter;
}

namespace engine::audio_detail {

class MixSpool {
 public:
  MixSpool() = default;
  ~MixSpool();
  MixSpool(const MixSpool&) = delete;
  MixSpool& operator=(const MixSpool&) = delete;

  // Frames summed so far: the mix from frame 0 up to here is in the scratch file.
  uint64_t frames() const { return spooled; }
  // True once an append failed: nothing more is summed ahead, and the tracks after frames()
  // stay needed. What was summed before is still whole.
  bool isBroken() const { return !failure.empty(); }
  const std::string& getFailure() const { return failure; }

  // Sums the tracks over [frames(), upTo) onto the end of the scratch file. The tracks must
  // be every one that sounds in that stretch. False (and broken) when the file fails; frames()
  // moves only once the samples are with the system.
  bool append(const std::vector<const VoiceTrack*>& tracks, uint64_t upTo);
  // Forgets everything summed (the backend was shut down).
  void reset();
  // Writes the spooled frames to the writer, from the first.
  bool copyTo(WavMixWriter& writer, std::string* error) const;

 private:
  FILE* file = nullptr;
  uint64_t spooled = 0;
  std::string failure;
};

}  // namespace engine::audio_detail
