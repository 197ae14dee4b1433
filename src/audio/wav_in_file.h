// Reader of uncompressed PCM WAV files with 8- or 16-bit samples, through C stdio so that it
// reads the device file system directly. Any file may be truncated or lie about its chunk
// lengths: the reader never trusts a length further than the bytes the stream really yields.
// Errors are std::runtime_error with fixed messages the game's callers rely on.
#pragma once

#include <cstdint>
#include <cstdio>

#include "audio/wav_file_base.h"

class WavInFile : public WavFileBase {
 public:
  explicit WavInFile(const char* fileName);
  // Takes over the stream and closes it, also when the headers are rejected.
  explicit WavInFile(FILE* file);
  ~WavInFile();

  // Up to maxElems samples as signed 16-bit values (8-bit files are widened); 0 at the end.
  int read(short* buffer, int maxElems);
  // Up to maxElems raw bytes of an 8-bit file.
  int read(unsigned char* buffer, int maxElems);
  bool eof() const;

  int getNumChannels() const { return header.format.channels; }
  int getNumBits() const { return header.format.bitsPerSample; }
  unsigned getSampleRate() const { return header.format.sampleRate; }
  uint32_t getDataSizeInBytes() const { return header.dataLength; }

 private:
  void init();
  bool readHeaders();
  bool readFormatChunk();
  bool readBytes(void* to, size_t count);
  bool skipBytes(uint32_t count);
  uint32_t remainingBytes() const { return header.dataLength - position; }

  WavHeader header;
  FILE* fptr = nullptr;
  uint32_t position = 0;  // bytes of sample data consumed
};
