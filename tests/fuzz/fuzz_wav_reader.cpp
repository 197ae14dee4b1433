// Feeds arbitrary bytes to the WAV reader as a file and reads every sample, as 16-bit values
// and as raw bytes. Besides the sanitizers it checks that a read never claims more than was
// asked and that the end is always reached (a read of nothing before the end would hang the
// voice processor).
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "audio/wav_in_file.h"

namespace {

// Odd, so that reads end in the middle of frames and of the data.
constexpr int kReadCount = 333;

template <class Sample>
void readAll(const uint8_t* data, size_t size) {
  FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!stream) return;
  try {
    WavInFile in(stream);
    std::vector<Sample> buffer(kReadCount);  // exact size, so that an overrun is caught
    while (!in.eof()) {
      const int got = in.read(buffer.data(), kReadCount);
      if (got < 0 || got > kReadCount) __builtin_trap();
      if (got == 0 && !in.eof()) __builtin_trap();
    }
    if (in.read(buffer.data(), kReadCount) != 0) __builtin_trap();
  } catch (const std::runtime_error&) {
    // Rejected files and unsupported widths are expected outcomes.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  readAll<short>(data, size);
  readAll<unsigned char>(data, size);
  return 0;
}
