// Private to engine/audio: opening SDL2_mixer and decoding files with its decoders.
//
// Both backends decode with the same code, so a file's length is the same whether it is heard
// or rendered offline. Only one mixer is open per process.
#pragma once

#include <SDL_mixer.h>

#include <string>

namespace engine::audio_detail {

struct MixerFormat {
  int frequency = 0;
  int channels = 0;
  int bytesPerFrame = 0;
};

enum class DriverChoice {
  // The system's device, falling back to SDL's dummy driver when there is no sound card.
  SystemOrDummy,
  // Always the dummy driver: nothing is heard, SDL only decodes.
  Dummy,
};

// Opens the audio subsystem and the mixer. `exactFormat` asks for 16-bit stereo at 44100 Hz
// with no changes allowed, so decoded chunks are in that format.
bool openMixer(DriverChoice driver, bool exactFormat, std::string* error);
void closeMixer();
// For a process about to exit: closing makes SDL wait two buffers' time (10 to 46 ms) for the
// last ones to play. Where those play nothing (SDL's dummy driver; a device whose last buffers
// were silence, see audible_tail.h) the caller stops here instead: every sound is halted and the
// device is left open for the exit to take with it, as the system takes it from a process that
// a signal ends. SDL's thread then only hands the driver silence and touches nothing but SDL,
// SDL_mixer and the driver's own memory, none of which is freed before the process is gone.
void leaveMixerToExit();
// True when the open device is SDL's dummy driver, where nothing is ever heard.
bool isDummyDriver();
MixerFormat mixerFormat();

// Reads the whole file (through the file utilities) and decodes it into the mixer's format.
Mix_Chunk* decodeFile(const std::string& fullPath, std::string* error);
double chunkSeconds(const Mix_Chunk* chunk, const MixerFormat& format);

}  // namespace engine::audio_detail
