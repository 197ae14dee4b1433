/*
 * Sums settled stretches of the mix into a scratch file and replays them into a WAV writer on
 * request. Both directions share one file position: append writes wherever it stands, so copyTo
 * puts it back even when a read or write fails midway.
 */
#include "engine/audio/mix_spool.h"

#include <cerrno>
#include <cstring>

#include "engine/audio/wav_mix_writer.h"

namespace engine::audio_detail {

MixSpool::~MixSpool() {
  if (file) std::fclose(file);
}

void MixSpool::reset() {
  if (file) std::fclose(file);
  file = nullptr;
  spooled = 0;
  failure.clear();
}

bool MixSpool::append(const std::vector<const VoiceTrack*>& tracks, uint64_t upTo) {
  if (isBroken()) return false;
  if (upTo <= spooled) return true;
  if (!file) file = std::tmpfile();
  if (!file) {
    failure = std::string("cannot make a scratch file: ") + std::strerror(errno);
    return false;
  }
  // Samples in the machine's byte order: the file is read back only by copyTo.
  const bool written =
      renderFrames(tracks, spooled, upTo, [this](const int16_t* samples, size_t count) {
        return std::fwrite(samples, sizeof(int16_t), count, file) == count;
      });
  // fwrite may only have filled the stdio buffer; flushing brings a full disk to light here,
  // before spooled moves and the caller lets go of the tracks it covers.
  if (!written || std::fflush(file) != 0) {
    failure = std::string("cannot write the scratch file: ") + std::strerror(errno);
    return false;
  }
  spooled = upTo;
  return true;
}

bool MixSpool::copyTo(WavMixWriter& writer, std::string* error) const {
  // With nothing spooled, file may still be null, as only append creates it.
  if (spooled == 0) return true;
  if (std::fseek(file, 0, SEEK_SET) != 0) {
    if (error) *error = std::string("cannot read the scratch file: ") + std::strerror(errno);
    return false;
  }
  std::vector<int16_t> block(size_t(1) << 17);
  // Counted in samples, not frames: 262144 stereo frames are 524288 samples, read as four full
  // blocks.
  uint64_t left = spooled * MIX_CHANNEL_COUNT;
  bool copied = true;
  while (left > 0 && copied) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(left, block.size()));
    if (std::fread(block.data(), sizeof(int16_t), want, file) != want) {
      if (error) *error = std::string("cannot read the scratch file: ") + std::strerror(errno);
      copied = false;
      break;
    }
    copied = writer.write(block.data(), want, error);
    left -= want;
  }
  // Appending goes on after the frames summed (a failed append may have left more).
  std::fseek(file, static_cast<long>(spooled * MIX_CHANNEL_COUNT * sizeof(int16_t)), SEEK_SET);
  return copied;
}

}  // namespace engine::audio_detail
