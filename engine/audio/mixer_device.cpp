#include "engine/audio/mixer_device.h"

#include <SDL.h>
#include <stdlib.h>

#include <cstring>
#include <optional>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/file_utils.h"

namespace engine::audio_detail {

namespace {

constexpr int FREQUENCY = 44100;
constexpr int CHANNELS = 2;
// Small enough for a click to sound at once, large enough for slow machines.
constexpr int BUFFER_FRAMES = 1024;
// When SDL only decodes, nothing is heard: a short buffer makes its closing drain (two buffers'
// time, waited out by SDL) 10 ms instead of 46, at 200 idle wake-ups a second.
constexpr int DECODE_ONLY_BUFFER_FRAMES = 256;

// Sets an environment variable for the lifetime of the object, then puts the old value back,
// so forcing SDL's driver does not leak into later initialisations.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name(name) {
    if (const char* old = ::getenv(name)) previous = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (previous)
      ::setenv(name, previous->c_str(), 1);
    else
      ::unsetenv(name);
  }

 private:
  const char* name;
  std::optional<std::string> previous;
};

bool openWithCurrentDriver(bool exactFormat, int bufferFrames, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  const int allowed = exactFormat ? 0 : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE;
  if (Mix_OpenAudioDevice(FREQUENCY, AUDIO_S16SYS, CHANNELS, bufferFrames, nullptr, allowed) != 0) {
    if (error) *error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

}  // namespace

bool openMixer(DriverChoice driver, bool exactFormat, std::string* error) {
  // MP3 comes from a plug-in decoder that must be loaded before the first file.
  Mix_Init(MIX_INIT_MP3);
  if (driver == DriverChoice::Dummy) {
    ScopedEnv dummy("SDL_AUDIODRIVER", "dummy");
    return openWithCurrentDriver(exactFormat, DECODE_ONLY_BUFFER_FRAMES, error);
  }
  std::string reason;
  if (openWithCurrentDriver(exactFormat, BUFFER_FRAMES, &reason)) return true;
  Log::diagnostic("audio", "no sound device (" + reason + "), playing on SDL's dummy driver");
  ScopedEnv dummy("SDL_AUDIODRIVER", "dummy");
  return openWithCurrentDriver(exactFormat, BUFFER_FRAMES, error);
}

void closeMixer() {
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void leaveMixerToExit() {
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
}

bool isDummyDriver() {
  const char* driver = SDL_GetCurrentAudioDriver();
  return driver && std::strcmp(driver, "dummy") == 0;
}

MixerFormat mixerFormat() {
  MixerFormat format;
  Uint16 sampleFormat = 0;
  if (!Mix_QuerySpec(&format.frequency, &sampleFormat, &format.channels)) return {};
  format.bytesPerFrame = static_cast<int>(SDL_AUDIO_BITSIZE(sampleFormat) / 8) * format.channels;
  return format;
}

Mix_Chunk* decodeFile(const std::string& fullPath, std::string* error) {
  std::vector<uint8_t> bytes = FileUtils::getInstance().getDataFromFile(fullPath);
  if (bytes.empty()) {
    if (error) *error = "cannot read the file or it is empty";
    return nullptr;
  }
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!stream) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  Mix_Chunk* chunk = Mix_LoadWAV_RW(stream, 1);
  if (!chunk && error) *error = Mix_GetError();
  return chunk;
}

double chunkSeconds(const Mix_Chunk* chunk, const MixerFormat& format) {
  if (!chunk || format.frequency <= 0 || format.bytesPerFrame <= 0) return -1;
  return static_cast<double>(chunk->alen / static_cast<Uint32>(format.bytesPerFrame)) /
         format.frequency;
}

}  // namespace engine::audio_detail
