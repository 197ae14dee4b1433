// The character's pitched voice: turns one WAV file into a pitch- and tempo-shifted copy,
// offline and synchronously, with the SoundTouch library. Samples stay 16-bit on the game's
// side; the installed SoundTouch works in float, so they are converted on the way in and out.
#pragma once

#include <memory>
#include <string>

#include "audio/wav_in_file.h"
#include "audio/wav_out_file.h"

class SoundStretch {
 public:
  // The game's single processor, created on first use and never destroyed.
  static SoundStretch* sharedSoundStretch();

  // Public so that tests can start from the defaults; the game uses the shared one.
  SoundStretch() = default;
  SoundStretch(const SoundStretch&) = delete;
  SoundStretch& operator=(const SoundStretch&) = delete;

  void setInFileName(const char* name);
  void setOutFileName(const char* name);
  void setTempoDelta(float percent);
  float getTempoDelta() const { return tempoDelta; }
  void setPitchDelta(float semitones);
  float getPitchDelta() const { return pitchDelta; }
  void setRateDelta(float percent);
  float getRateDelta() const { return rateDelta; }
  void setQuick(int on) { quick = on != 0; }
  void setNoAntiAlias(int on) { noAntiAlias = on != 0; }
  bool getFilesOpen() const { return filesOpen; }

  // Writes the shifted copy of the input to the output; does nothing unless both names are
  // set. Reader and writer errors are raised, and the output then keeps its old contents.
  void makeOutFile();

 private:
  void process();

  std::string inFileName;
  std::string outFileName;
  float tempoDelta = 0;  // percent
  float pitchDelta = 0;  // semitones
  float rateDelta = 0;   // percent
  bool quick = false;
  bool noAntiAlias = false;
  std::unique_ptr<WavInFile> inFile;
  std::unique_ptr<WavOutFile> outFile;
  bool filesOpen = false;
};
