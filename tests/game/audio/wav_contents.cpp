/*
 * Copies a WAV file's format fields and then its samples, in blocks of up to 4096, into one
 * WavContents value.
 */
#include "wav_contents.h"

#include "audio/wav_in_file.h"

WavContents readWavFile(const std::string& path) {
  WavInFile in(path.c_str());
  WavContents contents;
  contents.channels = in.getNumChannels();
  contents.bits = in.getNumBits();
  contents.sampleRate = in.getSampleRate();
  short buffer[4096];
  while (!in.eof()) {
    const int got = in.read(buffer, 4096);
    // A read that yields nothing ends the loop even if eof() is still false.
    if (got == 0) break;
    contents.samples.insert(contents.samples.end(), buffer, buffer + got);
  }
  return contents;
}
