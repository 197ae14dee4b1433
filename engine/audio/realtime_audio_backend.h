// The real-time backend: sounds heard through SDL2_mixer, one mixer channel per sound.
//
// Decoded files are kept in a cache until uncached. When no sound card can be opened it plays
// on SDL's dummy driver (SDL_AUDIODRIVER=dummy or =disk choose a driver explicitly). SDL calls
// back from its audio thread when a channel ends; that report is handed to the main thread
// with Director::runOnMainThread. At the exit (shutdownForExit) the device is closed, with the
// wait SDL makes for its last buffers to play, only while those may hold a sound that can be
// heard (audible_tail.h); otherwise it is left for the process exit and nothing waits.
#pragma once

#include <memory>

#include "engine/audio/audio_backend.h"

namespace engine {

class RealtimeAudioBackend : public AudioBackend {
 public:
  RealtimeAudioBackend();
  ~RealtimeAudioBackend() override;

  bool start(FinishHandler onFinish, std::string* error) override;
  void shutdown() override;
  void shutdownForExit() override;
  void attachDirector(Director* director) override;

  bool play(int id, const std::string& fullPath, bool loop, float volume,
            std::string* error) override;
  void stop(int id) override;
  void pauseAll() override;
  void resumeAll() override;
  void setVolume(int id, float volume) override;
  void setLoop(int id, bool loop) override;

  double getDuration(const std::string& fullPath) override;
  bool preload(const std::string& fullPath, std::string* error) override;
  void uncache(const std::string& fullPath) override;
  void uncacheAll() override;

  struct Core;

 private:
  void release(bool forExit);
  std::shared_ptr<Core> core;
};

}  // namespace engine
