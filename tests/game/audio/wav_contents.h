// A WAV file read whole through the game's reader, for checking what a writer produced.
#pragma once

#include <string>
#include <vector>

struct WavContents {
  int channels = 0;
  int bits = 0;
  unsigned sampleRate = 0;
  std::vector<short> samples;
};

WavContents readWavFile(const std::string& path);
