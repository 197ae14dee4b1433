// The interface between AudioEngine and the thing that makes (or renders) the sound.
//
// AudioEngine owns ids, finish callbacks, path lookup and the trace; a backend only plays,
// stops and decodes full paths. Every call arrives on the main thread, and a backend reports a
// sound that ended by itself through the finish handler, on the main thread too.
#pragma once

#include <functional>
#include <string>

namespace engine {

class Director;

class AudioBackend {
 public:
  using FinishHandler = std::function<void(int id)>;

  virtual ~AudioBackend() = default;

  // Opens the device; false with the reason in *error.
  virtual bool start(FinishHandler onFinish, std::string* error) = 0;
  // Stops every sound without finish reports and closes the device.
  virtual void shutdown() = 0;
  // As shutdown(), when the process ends next: a device that plays nothing may be left for the
  // exit to close (see audio_detail::leaveMixerToExit).
  virtual void shutdownForExit() { shutdown(); }
  // The director whose frames drive this backend; nullptr once it has been destroyed.
  virtual void attachDirector(Director* director) = 0;
  // Once a frame, after the scheduler.
  virtual void update() {}

  virtual bool play(int id, const std::string& fullPath, bool loop, float volume,
                    std::string* error) = 0;
  // A stopped sound is never reported as finished.
  virtual void stop(int id) = 0;
  virtual void pauseAll() = 0;
  virtual void resumeAll() = 0;
  virtual void setVolume(int id, float volume) = 0;
  virtual void setLoop(int id, bool loop) = 0;

  // Seconds of decoded sound; negative when the file cannot be decoded.
  virtual double getDuration(const std::string& fullPath) = 0;
  virtual bool preload(const std::string& fullPath, std::string* error) = 0;
  virtual void uncache(const std::string& fullPath) = 0;
  virtual void uncacheAll() = 0;

  // Writes what was played so far to the backend's output file, if it has one.
  virtual bool writeMix() { return false; }
};

}  // namespace engine
