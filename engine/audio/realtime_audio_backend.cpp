#include "engine/audio/realtime_audio_backend.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "engine/audio/audible_tail.h"
#include "engine/audio/mixer_device.h"
#include "engine/core/director.h"

namespace engine {

using audio_detail::MixerFormat;

namespace {
constexpr int FIRST_CHANNEL_COUNT = 32;
constexpr int FREE_CHANNEL = -1;
}  // namespace

// What SDL's audio thread and the main thread share. Never call into SDL_mixer while holding
// `mutex`: SDL calls the channel hook with its own audio lock held, and the hook takes `mutex`.
struct RealtimeAudioBackend::Core {
  std::mutex mutex;
  std::vector<int> channelIds;   // channel → id of the sound on it; freed only by the hook
  Director* director = nullptr;  // where reports go; nullptr while there is none
  std::weak_ptr<Core> self;

  // Main thread only.
  struct Playing {
    int channel = 0;
    Mix_Chunk* chunk = nullptr;
    bool loop = false;
    float volume = 1.0f;
  };
  std::unordered_map<int, Playing> playing;
  std::unordered_map<std::string, Mix_Chunk*> cache;
  FinishHandler onFinish;
  MixerFormat format;
  bool open = false;

  Mix_Chunk* chunkFor(const std::string& fullPath, std::string* error);
  bool startOnChannel(int id, Playing& sound, std::string* error);
  void channelEnded(int channel);
  void reportFinish(int id);
  void post(int id);
  bool ownsChannel(int id, int channel);
};

namespace {
// SDL's hook is a plain function, so the one open mixer's core is found here.
std::atomic<RealtimeAudioBackend::Core*> activeCore{nullptr};

void onChannelFinished(int channel) {
  if (RealtimeAudioBackend::Core* core = activeCore.load()) core->channelEnded(channel);
}
}  // namespace

Mix_Chunk* RealtimeAudioBackend::Core::chunkFor(const std::string& fullPath, std::string* error) {
  auto cached = cache.find(fullPath);
  if (cached != cache.end()) return cached->second;
  Mix_Chunk* chunk = audio_detail::decodeFile(fullPath, error);
  if (chunk) cache.emplace(fullPath, chunk);
  return chunk;
}

bool RealtimeAudioBackend::Core::startOnChannel(int id, Playing& sound, std::string* error) {
  int channel = FREE_CHANNEL;
  {
    std::lock_guard lock(mutex);
    auto free = std::find(channelIds.begin(), channelIds.end(), FREE_CHANNEL);
    if (free != channelIds.end()) {
      channel = static_cast<int>(free - channelIds.begin());
      *free = id;
    }
  }
  if (channel == FREE_CHANNEL) {
    // Every channel busy: grow, keeping the ones that play.
    const int count = static_cast<int>(channelIds.size());
    Mix_AllocateChannels(count * 2);
    std::lock_guard lock(mutex);
    channelIds.resize(static_cast<size_t>(count * 2), FREE_CHANNEL);
    channel = count;
    channelIds[static_cast<size_t>(channel)] = id;
  }
  sound.channel = channel;
  if (sound.chunk->alen == 0) {
    // SDL would play nothing and never call back; an empty sound ends at once.
    std::lock_guard lock(mutex);
    channelIds[static_cast<size_t>(channel)] = FREE_CHANNEL;
    post(id);
    return true;
  }
  Mix_Volume(channel, static_cast<int>(std::clamp(sound.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  if (Mix_PlayChannel(channel, sound.chunk, sound.loop ? -1 : 0) < 0) {
    if (error) *error = Mix_GetError();
    std::lock_guard lock(mutex);
    channelIds[static_cast<size_t>(channel)] = FREE_CHANNEL;
    return false;
  }
  return true;
}

// Audio thread (or the main thread inside Mix_HaltChannel).
void RealtimeAudioBackend::Core::channelEnded(int channel) {
  std::lock_guard lock(mutex);
  if (channel < 0 || static_cast<size_t>(channel) >= channelIds.size()) return;
  const int id = channelIds[static_cast<size_t>(channel)];
  channelIds[static_cast<size_t>(channel)] = FREE_CHANNEL;
  if (id != FREE_CHANNEL) post(id);
}

// Called with `mutex` held.
void RealtimeAudioBackend::Core::post(int id) {
  if (!director) return;
  director->runOnMainThread([weak = self, id] {
    if (auto core = weak.lock()) core->reportFinish(id);
  });
}

// Main thread.
void RealtimeAudioBackend::Core::reportFinish(int id) {
  auto found = playing.find(id);
  if (found == playing.end()) return;  // stopped before the report arrived
  if (found->second.loop) {
    // Looping was switched on after the start: play it again instead of finishing.
    if (startOnChannel(id, found->second, nullptr)) return;
  }
  playing.erase(found);
  if (onFinish) onFinish(id);
}

bool RealtimeAudioBackend::Core::ownsChannel(int id, int channel) {
  std::lock_guard lock(mutex);
  return static_cast<size_t>(channel) < channelIds.size() &&
         channelIds[static_cast<size_t>(channel)] == id;
}

RealtimeAudioBackend::RealtimeAudioBackend() : core(std::make_shared<Core>()) {
  core->self = core;
}

RealtimeAudioBackend::~RealtimeAudioBackend() {
  shutdown();
}

bool RealtimeAudioBackend::start(FinishHandler onFinish, std::string* error) {
  if (core->open) return true;
  if (!audio_detail::openMixer(audio_detail::DriverChoice::SystemOrDummy, false, error))
    return false;
  core->open = true;
  core->onFinish = std::move(onFinish);
  core->format = audio_detail::mixerFormat();
  Mix_AllocateChannels(FIRST_CHANNEL_COUNT);
  core->channelIds.assign(FIRST_CHANNEL_COUNT, FREE_CHANNEL);
  activeCore.store(core.get());
  Mix_ChannelFinished(onChannelFinished);
  audio_detail::AudibleTail::reset();
  audio_detail::AudibleTail::watch();
  return true;
}

void RealtimeAudioBackend::shutdown() {
  release(false);
}

void RealtimeAudioBackend::shutdownForExit() {
  release(true);
}

void RealtimeAudioBackend::release(bool forExit) {
  if (!core->open) return;
  // Unhooked first, under SDL's audio lock: no report is in flight once this returns.
  Mix_ChannelFinished(nullptr);
  activeCore.store(nullptr);
  Mix_HaltChannel(-1);
  core->playing.clear();
  for (auto& [path, chunk] : core->cache)
    Mix_FreeChunk(chunk);
  core->cache.clear();
  audio_detail::AudibleTail::unwatch();
  // At the exit SDL's drain is waited out only while the device may still be playing a sound
  // that can be heard; halted above, nothing new will be.
  if (forExit && (audio_detail::isDummyDriver() || !audio_detail::AudibleTail::stillAudible()))
    audio_detail::leaveMixerToExit();
  else
    audio_detail::closeMixer();
  core->open = false;
  std::lock_guard lock(core->mutex);
  core->director = nullptr;
}

void RealtimeAudioBackend::attachDirector(Director* director) {
  std::lock_guard lock(core->mutex);
  core->director = director;
}

bool RealtimeAudioBackend::play(int id, const std::string& fullPath, bool loop, float volume,
                                std::string* error) {
  Mix_Chunk* chunk = core->chunkFor(fullPath, error);
  if (!chunk) return false;
  Core::Playing sound{0, chunk, loop, volume};
  if (!core->startOnChannel(id, sound, error)) return false;
  core->playing[id] = sound;
  return true;
}

void RealtimeAudioBackend::stop(int id) {
  auto found = core->playing.find(id);
  if (found == core->playing.end()) return;
  const int channel = found->second.channel;
  core->playing.erase(found);
  // The channel may already carry a newer sound if this one ended a moment ago.
  if (core->ownsChannel(id, channel)) Mix_HaltChannel(channel);
}

void RealtimeAudioBackend::pauseAll() {
  // SDL_mixer marks a paused channel with the tick count, so a pause in SDL's first
  // millisecond would mark nothing.
  while (SDL_GetTicks64() == 0)
    SDL_Delay(1);
  Mix_Pause(-1);
}

void RealtimeAudioBackend::resumeAll() {
  Mix_Resume(-1);
}

void RealtimeAudioBackend::setVolume(int id, float volume) {
  auto found = core->playing.find(id);
  if (found == core->playing.end()) return;
  found->second.volume = volume;
  if (core->ownsChannel(id, found->second.channel))
    Mix_Volume(found->second.channel,
               static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void RealtimeAudioBackend::setLoop(int id, bool loop) {
  auto found = core->playing.find(id);
  if (found != core->playing.end()) found->second.loop = loop;
}

double RealtimeAudioBackend::getDuration(const std::string& fullPath) {
  return audio_detail::chunkSeconds(core->chunkFor(fullPath, nullptr), core->format);
}

bool RealtimeAudioBackend::preload(const std::string& fullPath, std::string* error) {
  return core->chunkFor(fullPath, error) != nullptr;
}

void RealtimeAudioBackend::uncache(const std::string& fullPath) {
  auto cached = core->cache.find(fullPath);
  if (cached == core->cache.end()) return;
  // AudioEngine has stopped the sounds of this file; free only what nothing plays.
  for (auto& [id, sound] : core->playing)
    if (sound.chunk == cached->second) return;
  Mix_FreeChunk(cached->second);
  core->cache.erase(cached);
}

void RealtimeAudioBackend::uncacheAll() {
  std::vector<std::string> paths;
  for (auto& [path, chunk] : core->cache)
    paths.push_back(path);
  for (const std::string& path : paths)
    uncache(path);
}

}  // namespace engine
