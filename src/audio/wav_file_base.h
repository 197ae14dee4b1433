// What the WAV reader and writer share: the 44-byte header they keep in memory and a scratch
// buffer for converting 8-bit samples. Only uncompressed PCM is known; no byte swapping is done
// because every platform the game ships on is little-endian.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

static_assert(std::endian::native == std::endian::little, "WAV headers are read without swapping");

struct WavFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint32_t byteRate = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
};
static_assert(sizeof(WavFormat) == 16);

// Field for field the bytes at the start of a canonical WAV file.
struct WavHeader {
  char riff[4] = {};
  uint32_t packageLength = 0;
  char wave[4] = {};
  char fmt[4] = {};
  uint32_t formatLength = 0;
  WavFormat format;
  char data[4] = {};
  uint32_t dataLength = 0;
};
static_assert(sizeof(WavHeader) == 44);

class WavFileBase {
 public:
  WavFileBase(const WavFileBase&) = delete;
  WavFileBase& operator=(const WavFileBase&) = delete;

 protected:
  WavFileBase() = default;
  ~WavFileBase() = default;

  // At least sizeBytes of scratch space; grows only when too small, to a multiple of 8.
  unsigned char* getConvBuffer(size_t sizeBytes);

 private:
  std::unique_ptr<unsigned char[]> convBuff;
  size_t convBuffSize = 0;
};
