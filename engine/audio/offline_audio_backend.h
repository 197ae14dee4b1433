// The offline backend (--fixed-step): nothing is heard, sounds run on the director's virtual
// clock. Each file is decoded with the same SDL2_mixer decoders as in real time, so its length
// is real. A sound started in the frame stamped t with length L finishes in the first frame
// stamped t + L or later (paused time added). Given a mix path (--audio-out), everything that
// played is rendered into one 16-bit stereo 44100 Hz WAV file when the backend shuts down or
// writeMix() is called, so a headless run can be listened to and analysed.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio_backend.h"

namespace engine {

class OfflineAudioBackend : public AudioBackend {
 public:
  // An empty mix path keeps no record of what played.
  explicit OfflineAudioBackend(std::string mixPath = "");
  ~OfflineAudioBackend() override;

  bool start(FinishHandler onFinish, std::string* error) override;
  void shutdown() override;
  void shutdownForExit() override;
  void attachDirector(Director* director) override;
  void update() override;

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

  bool writeMix() override;
  const std::string& getMixPath() const { return mixPath; }
  // Ended voices still held for the mix: those after the part of it already summed ahead.
  size_t getTracksKeptForMix() const;

 private:
  void release(bool forExit);
  struct State;
  std::string mixPath;
  std::unique_ptr<State> state;
};

}  // namespace engine
