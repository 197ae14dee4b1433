// Writes a 16-bit PCM WAV file block by block, atomically: the samples go to a temporary file
// beside the target, which is synced and renamed over it only when everything was written.
// A failed or abandoned write leaves the old file (or none) and no temporary behind.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace engine {

class WavMixWriter {
 public:
  WavMixWriter() = default;
  WavMixWriter(const WavMixWriter&) = delete;
  WavMixWriter& operator=(const WavMixWriter&) = delete;
  ~WavMixWriter();

  // Creates the temporary file and writes the header for exactly `frames` frames.
  bool open(const std::string& path, int sampleRate, int channels, uint64_t frames,
            std::string* error);
  // Interleaved samples; the total must add up to the frames given to open().
  bool write(const int16_t* samples, size_t count, std::string* error);
  bool commit(std::string* error);
  void abandon();

 private:
  std::string target;
  std::string temporary;
  FILE* file = nullptr;
};

}  // namespace engine
