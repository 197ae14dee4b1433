// Writer of uncompressed PCM WAV files with 8- or 16-bit samples. Given a path, it writes a
// temporary file beside the target and renames it into place only when close() succeeds, so
// the target holds either its old bytes or the complete new file, never a half-written one.
// Given a stream, it writes to that stream as it is and closes it at the end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "audio/wav_file_base.h"

class WavOutFile : public WavFileBase {
 public:
  WavOutFile(const char* fileName, int sampleRate, int bits, int channels);
  // Takes over the stream; it is closed by close(), discard() or the destructor.
  WavOutFile(FILE* file, int sampleRate, int bits, int channels);
  // Closes when not yet closed; an error then cannot be raised, so it is printed instead.
  ~WavOutFile();

  void write(const short* buffer, int numElems);
  void write(const unsigned char* buffer, int numElems);

  // Completes the header and closes the stream (and, for a path, moves the file into place).
  void close();
  // Closes without keeping anything: a path's target keeps its old contents.
  void discard();

  // Removes the temporaries a writer of targetPath left when the process died before close()
  // (targetPath + "." + six characters). Only call it while nothing writes that file.
  static void removeStaleTemporaries(const std::string& targetPath);

 private:
  void fillHeader(int sampleRate, int bits, int channels);
  void writeHeaderOrFail();
  void writeBytes(const void* bytes, size_t count);
  bool finishHeader();
  void removeTemporary();

  WavHeader header;
  FILE* fptr = nullptr;
  uint32_t bytesWritten = 0;
  std::string targetPath;  // empty when writing to a caller's stream
  std::string temporaryPath;
  bool closed = false;
};
