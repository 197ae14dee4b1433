#include "engine/audio/audio_engine.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <map>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/director_link.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/trace/trace.h"

namespace engine {

namespace {

struct Sound {
  std::string path;      // as the caller gave it: what callbacks and the trace show
  std::string fullPath;  // what the backend and the cache know
  bool loop = false;
  float volume = 1.0f;
  AudioState state = AudioState::Playing;
  // Ended on the device just before a pause (its report was on its way): held for resumeAll.
  bool endedWhilePaused = false;
  AudioEngine::FinishCallback onFinish;
};

struct EngineState {
  std::unique_ptr<AudioBackend> backend;
  std::map<int, Sound> sounds;
  int nextId = 0;
  DirectorLink link;
  Director* director = nullptr;  // the linked director, while the link holds
  ~EngineState() {
    // A host that forgot end() still gets its mix file written.
    if (backend) backend->shutdown();
  }
};

EngineState& state() {
  static EngineState engine;
  return engine;
}

void trace(const char* op, int id, const Sound& sound) {
  Trace::getInstance().write("audio",
                             {{"op", op}, {"path", sound.path}, {"id", id}, {"loop", sound.loop}});
}

std::string resolve(const std::string& path) {
  return FileUtils::getInstance().fullPathForFilename(path);
}

void onFinished(int id) {
  EngineState& engine = state();
  auto found = engine.sounds.find(id);
  if (found == engine.sounds.end()) return;  // stopped meanwhile
  if (found->second.state == AudioState::Paused) {
    // A finish reported while paused waits for the resume, so nothing the callback starts
    // (the next narration, say) plays while the game is paused.
    found->second.endedWhilePaused = true;
    return;
  }
  Sound sound = std::move(found->second);
  engine.sounds.erase(found);
  trace("finish", id, sound);
  // Called after the sound is gone, so the callback may play (or replay) anything.
  if (sound.onFinish) sound.onFinish(id, sound.path);
}

// Runs before any call that needs the frame: a backend is driven by the director that exists
// now. Sounds of a destroyed director belong to a timeline that is over, so they go silently.
void ensureLinked() {
  EngineState& engine = state();
  if (!engine.backend || engine.link.isAttached()) return;
  for (auto& [id, sound] : engine.sounds)
    engine.backend->stop(id);
  engine.sounds.clear();
  engine.director = Director::getInstance();
  engine.link.attach(
      engine.director,
      [](float) {
        if (state().backend) state().backend->update();
      },
      [] {
        state().director = nullptr;
        if (state().backend) state().backend->attachDirector(nullptr);
      });
  engine.backend->attachDirector(engine.director);
}

Sound* find(int id) {
  auto found = state().sounds.find(id);
  return found == state().sounds.end() ? nullptr : &found->second;
}

}  // namespace

bool AudioEngine::useBackend(std::unique_ptr<AudioBackend> backend) {
  end();
  if (!backend) return false;
  std::string error;
  if (!backend->start(onFinished, &error)) {
    Log::diagnosticf("audio", "cannot start the audio backend: %s", error.c_str());
    return false;
  }
  EngineState& engine = state();
  engine.backend = std::move(backend);
  // One hook per director: a link that still holds is reused.
  if (engine.link.isAttached())
    engine.backend->attachDirector(engine.director);
  else
    ensureLinked();
  return true;
}

void AudioEngine::end() {
  EngineState& engine = state();
  if (!engine.backend) return;
  engine.sounds.clear();
  // Moved out first: a backend's shutdown must not see itself as the current one.
  std::unique_ptr<AudioBackend> backend = std::move(engine.backend);
  backend->shutdown();
}

void AudioEngine::endForExit() {
  EngineState& engine = state();
  if (!engine.backend) return;
  engine.sounds.clear();
  std::unique_ptr<AudioBackend> backend = std::move(engine.backend);
  backend->shutdownForExit();
}

bool AudioEngine::hasBackend() {
  return state().backend != nullptr;
}

int AudioEngine::play2d(const std::string& path, bool loop, float volume) {
  EngineState& engine = state();
  Sound sound{path, resolve(path), loop, volume, AudioState::Playing, false, nullptr};
  std::string error;
  bool played = false;
  if (!engine.backend) {
    error = "no audio backend is running";
  } else if (sound.fullPath.empty()) {
    error = "file not found";
  } else {
    ensureLinked();
    played = engine.backend->play(engine.nextId, sound.fullPath, loop, volume, &error);
  }
  if (!played) {
    Log::diagnosticf("audio", "cannot play '%s': %s", path.c_str(), error.c_str());
    trace("play", INVALID_AUDIO_ID, sound);
    return INVALID_AUDIO_ID;
  }
  const int id = engine.nextId++;
  trace("play", id, sound);
  engine.sounds.emplace(id, std::move(sound));
  return id;
}

void AudioEngine::stop(int id) {
  EngineState& engine = state();
  auto found = engine.sounds.find(id);
  if (found == engine.sounds.end()) return;
  Sound sound = std::move(found->second);
  engine.sounds.erase(found);
  engine.backend->stop(id);
  trace("stop", id, sound);
}

void AudioEngine::stopAll() {
  std::vector<int> ids;
  for (auto& [id, sound] : state().sounds)
    ids.push_back(id);
  for (int id : ids)
    stop(id);
}

void AudioEngine::pauseAll() {
  EngineState& engine = state();
  if (!engine.backend) return;
  ensureLinked();
  engine.backend->pauseAll();
  for (auto& [id, sound] : engine.sounds)
    sound.state = AudioState::Paused;
  Trace::getInstance().write("audio", {{"op", "pauseAll"}});
}

void AudioEngine::resumeAll() {
  EngineState& engine = state();
  if (!engine.backend) return;
  ensureLinked();
  engine.backend->resumeAll();
  std::vector<int> held;
  for (auto& [id, sound] : engine.sounds) {
    sound.state = AudioState::Playing;
    if (sound.endedWhilePaused) held.push_back(id);
  }
  Trace::getInstance().write("audio", {{"op", "resumeAll"}});
  // Reported in the next frame, as a finish from the device is.
  for (int id : held)
    if (engine.director)
      engine.director->runOnMainThread([id] {
        if (Sound* sound = find(id)) sound->endedWhilePaused = false;
        onFinished(id);
      });
}

void AudioEngine::setFinishCallback(int id, FinishCallback callback) {
  if (Sound* sound = find(id)) sound->onFinish = std::move(callback);
}

void AudioEngine::setVolume(int id, float volume) {
  Sound* sound = find(id);
  if (!sound) return;
  sound->volume = volume;
  state().backend->setVolume(id, volume);
}

float AudioEngine::getVolume(int id) {
  Sound* sound = find(id);
  return sound ? sound->volume : 0.0f;
}

void AudioEngine::setLoop(int id, bool loop) {
  Sound* sound = find(id);
  if (!sound || sound->loop == loop) return;
  sound->loop = loop;
  state().backend->setLoop(id, loop);
}

bool AudioEngine::isLoop(int id) {
  Sound* sound = find(id);
  return sound && sound->loop;
}

float AudioEngine::getDuration(const std::string& path) {
  EngineState& engine = state();
  const std::string fullPath = resolve(path);
  if (!engine.backend || fullPath.empty()) return -1.0f;
  return static_cast<float>(engine.backend->getDuration(fullPath));
}

float AudioEngine::getDuration(int id) {
  Sound* sound = find(id);
  if (!sound) return -1.0f;
  return static_cast<float>(state().backend->getDuration(sound->fullPath));
}

AudioState AudioEngine::getState(int id) {
  Sound* sound = find(id);
  return sound ? sound->state : AudioState::None;
}

size_t AudioEngine::getPlayingCount() {
  return state().sounds.size();
}

bool AudioEngine::preload(const std::string& path) {
  EngineState& engine = state();
  const std::string fullPath = resolve(path);
  std::string error = fullPath.empty() ? "file not found" : "no audio backend is running";
  if (engine.backend && !fullPath.empty() && engine.backend->preload(fullPath, &error)) return true;
  Log::diagnosticf("audio", "cannot preload '%s': %s", path.c_str(), error.c_str());
  return false;
}

void AudioEngine::uncache(const std::string& path) {
  EngineState& engine = state();
  if (!engine.backend) return;
  // A file that was removed no longer resolves; its sounds still know their full path.
  std::string fullPath = resolve(path);
  if (fullPath.empty() && FileUtils::isAbsolutePath(path)) fullPath = path;
  std::vector<int> playing;
  for (auto& [id, sound] : engine.sounds) {
    if (sound.path == path || sound.fullPath == fullPath) {
      playing.push_back(id);
      if (fullPath.empty()) fullPath = sound.fullPath;
    }
  }
  for (int id : playing)
    stop(id);
  if (!fullPath.empty()) engine.backend->uncache(fullPath);
  Trace::getInstance().write("audio", {{"op", "uncache"}, {"path", path}});
}

void AudioEngine::uncacheIdle(const std::string& path) {
  EngineState& engine = state();
  if (!engine.backend) return;
  std::string fullPath = resolve(path);
  if (fullPath.empty() && FileUtils::isAbsolutePath(path)) fullPath = path;
  if (fullPath.empty()) return;
  for (auto& [id, sound] : engine.sounds)
    if (sound.fullPath == fullPath) return;
  engine.backend->uncache(fullPath);
  // Freed samples lie between live blocks of the heap, where the allocator would keep their
  // pages resident; hand those pages back.
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
  Trace::getInstance().write("audio", {{"op", "uncache"}, {"path", path}});
}

void AudioEngine::uncacheAll() {
  EngineState& engine = state();
  if (!engine.backend) return;
  stopAll();
  engine.backend->uncacheAll();
  Trace::getInstance().write("audio", {{"op", "uncache"}, {"all", true}});
}

bool AudioEngine::writeMix() {
  EngineState& engine = state();
  return engine.backend && engine.backend->writeMix();
}

}  // namespace engine
