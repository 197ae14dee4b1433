// The audio engine: sound files (MP3, WAV) played once or looping, each with an id.
//
// A static facade over one backend that the host picks in one place: real time through
// SDL2_mixer, or offline on the director's virtual clock (--fixed-step), which can render the
// whole run into a WAV file. Relative paths go through the file utilities' search paths.
// Ids start at 0; -1 means the file could not be found, decoded or played (and no finish
// callback will ever come for it). A sound that ends by itself calls its finish callback on
// the main thread; a stopped or looping one never does. Every play, stop, finish, pause,
// resume and uncache is written to the trace.
// Main thread only. Not here: 3D positioning, streaming, per-sound pause.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

class AudioBackend;

enum class AudioState {
  None,  // no such sound: never started, finished or stopped
  Playing,
  Paused,
};

class AudioEngine {
 public:
  static constexpr int INVALID_AUDIO_ID = -1;
  using FinishCallback = std::function<void(int id, const std::string& path)>;

  // Ends the previous backend (if any) and starts this one; false when its device won't open.
  static bool useBackend(std::unique_ptr<AudioBackend> backend);
  // Stops everything without finish callbacks, drops the cache and closes the backend
  // (the offline backend writes its mix file here).
  static void end();
  // As end(), when the process ends next: nothing waits for a silent device to drain.
  static void endForExit();
  static bool hasBackend();

  static int play2d(const std::string& path, bool loop = false, float volume = 1.0f);
  static void stop(int id);
  static void stopAll();
  // No finish callback comes while paused: a sound that ended on the device just before the
  // pause reports its finish in the frame after resumeAll.
  static void pauseAll();
  static void resumeAll();

  static void setFinishCallback(int id, FinishCallback callback);
  static void setVolume(int id, float volume);
  static float getVolume(int id);
  // Turning looping off in real time takes effect the next time the sound is played; the
  // offline backend ends the sound at the end of its current pass.
  static void setLoop(int id, bool loop);
  static bool isLoop(int id);

  // Seconds; -1 when the file cannot be decoded or the id is unknown.
  static float getDuration(const std::string& path);
  static float getDuration(int id);
  static AudioState getState(int id);
  static size_t getPlayingCount();

  // Decodes a file into the cache ahead of its first play.
  static bool preload(const std::string& path);
  // Stops the sounds playing the file and forgets its decoded samples, so the next play reads
  // the file again (it may have been rewritten).
  static void uncache(const std::string& path);
  // Forgets the file's decoded samples unless a sound still plays it, and stops nothing: for a
  // file that has done its part (the next play, if any, decodes it again).
  static void uncacheIdle(const std::string& path);
  static void uncacheAll();

  // Offline backend: writes the mix so far to its --audio-out file. False otherwise.
  static bool writeMix();
};

}  // namespace engine
