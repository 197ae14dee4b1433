#include "audio/sound_stretch.h"

#include <SoundTouch.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBufferSamples = 2048;  // all channels together

void toFloat(const short* from, float* to, int count) {
  for (int i = 0; i < count; ++i)
    to[i] = from[i] * (1.0f / 32768.0f);
}

void toShort(const float* from, short* to, int count) {
  for (int i = 0; i < count; ++i) {
    // Pitch shifting can overshoot full scale; clamp rather than wrap around.
    const long value = std::lrint(from[i] * 32768.0f);
    to[i] = short(std::clamp(value, -32768L, 32767L));
  }
}

// A value that is not a number (say, from a bad data file) means no change at all.
float clampDelta(float value, float lowest, float highest) {
  return std::isnan(value) ? 0.0f : std::clamp(value, lowest, highest);
}

}  // namespace

SoundStretch* SoundStretch::sharedSoundStretch() {
  static SoundStretch* const instance = new SoundStretch();
  return instance;
}

void SoundStretch::setInFileName(const char* name) {
  inFileName = name ? name : "";
}

void SoundStretch::setOutFileName(const char* name) {
  outFileName = name ? name : "";
}

void SoundStretch::setTempoDelta(float percent) {
  tempoDelta = clampDelta(percent, -95.0f, 5000.0f);
}

void SoundStretch::setPitchDelta(float semitones) {
  pitchDelta = clampDelta(semitones, -60.0f, 60.0f);
}

void SoundStretch::setRateDelta(float percent) {
  rateDelta = clampDelta(percent, -95.0f, 5000.0f);
}

void SoundStretch::makeOutFile() {
  filesOpen = false;
  if (inFileName.empty() || outFileName.empty()) return;
  try {
    inFile = std::make_unique<WavInFile>(inFileName.c_str());
    outFile = std::make_unique<WavOutFile>(outFileName.c_str(), int(inFile->getSampleRate()),
                                           inFile->getNumBits(), inFile->getNumChannels());
    filesOpen = true;
    process();
    inFile.reset();
    // Closed here rather than by the destructor so that a failed header write reaches the caller.
    outFile->close();
    outFile.reset();
  } catch (...) {
    inFile.reset();
    if (outFile) outFile->discard();
    outFile.reset();
    throw;
  }
}

void SoundStretch::process() {
  // The reader has rejected headers with no channels or a rate of 0.
  const int channels = inFile->getNumChannels();
  soundtouch::SoundTouch processor;
  processor.setSampleRate(inFile->getSampleRate());
  processor.setChannels(unsigned(channels));
  processor.setTempoChange(tempoDelta);
  processor.setPitchSemiTones(pitchDelta);
  processor.setRateChange(rateDelta);
  processor.setSetting(SETTING_USE_QUICKSEEK, quick);
  processor.setSetting(SETTING_USE_AA_FILTER, !noAntiAlias);

  short samples[kBufferSamples];
  float frames[kBufferSamples];
  // Whole frames only, so that no sample of a frame is dropped between two reads.
  const int framesPerBuffer = kBufferSamples / channels;
  auto drain = [&] {
    for (;;) {
      const int received = int(processor.receiveSamples(frames, unsigned(framesPerBuffer)));
      if (received == 0) break;
      toShort(frames, samples, received * channels);
      outFile->write(samples, received * channels);
    }
  };

  while (!inFile->eof()) {
    const int read = inFile->read(samples, framesPerBuffer * channels);
    if (read == 0) break;  // a stream that yields nothing more must not spin here
    toFloat(samples, frames, read);
    processor.putSamples(frames, unsigned(read / channels));
    drain();
  }
  processor.flush();
  drain();
}
