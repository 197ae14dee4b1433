#include "engine/audio/offline_audio_backend.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/audio/mix_spool.h"
#include "engine/audio/mixer_device.h"
#include "engine/audio/offline_mix.h"
#include "engine/core/director.h"
#include "engine/core/log.h"

namespace engine {

using audio_detail::DecodedSound;
using audio_detail::Segment;
using audio_detail::VoiceTrack;

namespace {
// Frame stamps are sums of 1/60; a finish due at exactly a stamp must land in that frame.
constexpr double STAMP_TOLERANCE = 1e-6;
// Finish callbacks may start sounds that end at once; this bounds a runaway chain per frame.
constexpr int MAX_FINISHES_PER_FRAME = 10000;
// The mix is summed ahead in stretches of about six seconds.
constexpr uint64_t SPOOL_FRAMES = uint64_t(1) << 18;
}  // namespace

struct OfflineAudioBackend::State {
  struct Voice {
    VoiceTrack track;
    bool loop = false;
    double length = 0;
    double limit = 0;  // seconds of playing after which a non-looping voice ends
    double start = 0;
    double pausedTotal = 0;
    bool paused = false;
    double pausedAt = 0;
    double openFrom = 0;  // start of the segment now sounding
    float volume = 1.0f;

    double playedAt(double now) const { return (paused ? pausedAt : now) - start - pausedTotal; }
    double endTime() const { return start + pausedTotal + limit; }
    void closeSegment(double at) { track.segments.push_back({openFrom, at, volume}); }
  };

  FinishHandler onFinish;
  bool open = false;
  Director* director = nullptr;
  bool hadDirector = false;
  // A later director's clock starts at 0; it continues where the previous one stopped.
  double timeBase = 0;
  double lastNow = 0;
  std::map<int, Voice> voices;
  std::vector<VoiceTrack> ended;  // kept for the mix only, until the spool has summed them
  audio_detail::MixSpool spool;
  std::unordered_map<std::string, std::shared_ptr<const DecodedSound>> cache;
  bool keepTracks = false;

  double now() {
    if (director) lastNow = timeBase + director->getTotalTime();
    return lastNow;
  }

  std::shared_ptr<const DecodedSound> decoded(const std::string& fullPath, std::string* error) {
    auto cached = cache.find(fullPath);
    if (cached != cache.end()) return cached->second;
    Mix_Chunk* chunk = audio_detail::decodeFile(fullPath, error);
    if (!chunk) return nullptr;
    auto sound = std::make_shared<DecodedSound>();
    const auto* begin = reinterpret_cast<const int16_t*>(chunk->abuf);
    sound->samples.assign(begin, begin + chunk->alen / sizeof(int16_t));
    Mix_FreeChunk(chunk);
    cache.emplace(fullPath, sound);
    return sound;
  }

  // The mix before the earliest moment a sounding voice started cannot change any more: it is
  // summed into the spool a block at a time, and the ended voices it covers are let go (with
  // them the last hold on a phrase long uncached). Tracks are kept when the spool fails.
  void spoolSettledMix() {
    if (!keepTracks || spool.isBroken()) return;
    double settled = now();
    for (const auto& [id, voice] : voices)
      settled = std::min(settled, voice.start);
    const uint64_t settledFrame = audio_detail::framesAt(settled);
    if (settledFrame < spool.frames() + SPOOL_FRAMES) return;
    std::vector<const VoiceTrack*> tracks;
    for (const VoiceTrack& track : ended)
      tracks.push_back(&track);
    const uint64_t upTo = settledFrame - (settledFrame - spool.frames()) % SPOOL_FRAMES;
    if (!spool.append(tracks, upTo)) {
      Log::diagnosticf("audio", "the mix is no longer summed ahead (%s); its sounds stay in memory",
                       spool.getFailure().c_str());
      return;
    }
    ended.erase(std::remove_if(ended.begin(), ended.end(),
                               [upTo](const VoiceTrack& track) {
                                 return audio_detail::endFrameOf(track) <= upTo;
                               }),
                ended.end());
  }

  void retire(std::map<int, Voice>::iterator voice, double at) {
    Voice& ending = voice->second;
    if (!ending.paused) ending.closeSegment(at);
    if (!ending.loop) ending.track.playLimit = ending.limit;
    if (keepTracks) ended.push_back(std::move(ending.track));
    voices.erase(voice);
  }
};

OfflineAudioBackend::OfflineAudioBackend(std::string mixPath)
    : mixPath(std::move(mixPath)), state(std::make_unique<State>()) {
  state->keepTracks = !this->mixPath.empty();
}

OfflineAudioBackend::~OfflineAudioBackend() {
  shutdown();
}

bool OfflineAudioBackend::start(FinishHandler onFinish, std::string* error) {
  if (state->open) return true;
  // Decoding needs an open mixer; the dummy driver opens one without a sound card and the
  // exact format makes decoded samples the mix's own.
  if (!audio_detail::openMixer(audio_detail::DriverChoice::Dummy, true, error)) return false;
  const audio_detail::MixerFormat format = audio_detail::mixerFormat();
  if (format.frequency != audio_detail::MIX_SAMPLE_RATE ||
      format.channels != audio_detail::MIX_CHANNEL_COUNT || format.bytesPerFrame != 4) {
    audio_detail::closeMixer();
    if (error) *error = "the mixer did not open as 16-bit stereo at 44100 Hz";
    return false;
  }
  state->open = true;
  state->onFinish = std::move(onFinish);
  return true;
}

void OfflineAudioBackend::shutdown() {
  release(false);
}

void OfflineAudioBackend::shutdownForExit() {
  release(true);
}

void OfflineAudioBackend::release(bool forExit) {
  if (!state->open) return;
  if (!mixPath.empty()) writeMix();
  state->voices.clear();
  state->ended.clear();
  state->spool.reset();
  state->cache.clear();
  // Its device only ever decodes: at the exit nothing needs it closed.
  if (forExit)
    audio_detail::leaveMixerToExit();
  else
    audio_detail::closeMixer();
  state->open = false;
}

void OfflineAudioBackend::attachDirector(Director* director) {
  if (director && !state->director && state->hadDirector) state->timeBase = state->lastNow;
  state->now();
  state->director = director;
  state->hadDirector = state->hadDirector || director;
  state->now();
}

void OfflineAudioBackend::update() {
  const double now = state->now();
  for (int round = 0; round < MAX_FINISHES_PER_FRAME; ++round) {
    auto due = state->voices.end();
    for (auto it = state->voices.begin(); it != state->voices.end(); ++it) {
      const State::Voice& voice = it->second;
      if (voice.loop || voice.paused || voice.endTime() > now + STAMP_TOLERANCE) continue;
      // Earliest end first; ids break ties, so equal ends finish in the order they started.
      if (due == state->voices.end() || voice.endTime() < due->second.endTime()) due = it;
    }
    if (due == state->voices.end()) break;
    const int id = due->first;
    state->retire(due, due->second.endTime());
    if (state->onFinish) state->onFinish(id);
  }
  state->spoolSettledMix();
}

bool OfflineAudioBackend::play(int id, const std::string& fullPath, bool loop, float volume,
                               std::string* error) {
  std::shared_ptr<const DecodedSound> sound = state->decoded(fullPath, error);
  if (!sound) return false;
  const double now = state->now();
  State::Voice voice;
  voice.track.sound = sound;
  voice.loop = loop;
  voice.length = sound->seconds();
  voice.limit = voice.length;
  voice.start = now;
  voice.openFrom = now;
  voice.volume = volume;
  state->voices[id] = std::move(voice);
  return true;
}

void OfflineAudioBackend::stop(int id) {
  auto voice = state->voices.find(id);
  if (voice != state->voices.end()) state->retire(voice, state->now());
}

void OfflineAudioBackend::pauseAll() {
  const double now = state->now();
  for (auto& [id, voice] : state->voices) {
    if (voice.paused) continue;
    voice.closeSegment(now);
    voice.paused = true;
    voice.pausedAt = now;
  }
}

void OfflineAudioBackend::resumeAll() {
  const double now = state->now();
  for (auto& [id, voice] : state->voices) {
    if (!voice.paused) continue;
    voice.pausedTotal += now - voice.pausedAt;
    voice.paused = false;
    voice.openFrom = now;
  }
}

void OfflineAudioBackend::setVolume(int id, float volume) {
  auto found = state->voices.find(id);
  if (found == state->voices.end()) return;
  State::Voice& voice = found->second;
  const double now = state->now();
  if (!voice.paused) {
    voice.closeSegment(now);
    voice.openFrom = now;
  }
  voice.volume = volume;
}

void OfflineAudioBackend::setLoop(int id, bool loop) {
  auto found = state->voices.find(id);
  if (found == state->voices.end()) return;
  State::Voice& voice = found->second;
  voice.loop = loop;
  if (loop || voice.length <= 0) {
    voice.track.playLimit.reset();
    return;
  }
  // Looping switched off: the pass under way is played to its end.
  const double played = voice.playedAt(state->now());
  const double passes = std::max(1.0, std::ceil(played / voice.length - STAMP_TOLERANCE));
  voice.limit = passes * voice.length;
  voice.track.playLimit = voice.limit;
}

double OfflineAudioBackend::getDuration(const std::string& fullPath) {
  auto sound = state->decoded(fullPath, nullptr);
  return sound ? sound->seconds() : -1.0;
}

bool OfflineAudioBackend::preload(const std::string& fullPath, std::string* error) {
  return state->decoded(fullPath, error) != nullptr;
}

void OfflineAudioBackend::uncache(const std::string& fullPath) {
  // Voices keep their own reference: what already played stays in the mix as it sounded.
  state->cache.erase(fullPath);
}

void OfflineAudioBackend::uncacheAll() {
  state->cache.clear();
}

size_t OfflineAudioBackend::getTracksKeptForMix() const {
  return state->ended.size();
}

bool OfflineAudioBackend::writeMix() {
  if (mixPath.empty()) return false;
  const double now = state->now();
  std::vector<VoiceTrack> sounding;
  std::vector<const VoiceTrack*> tracks;
  for (const VoiceTrack& track : state->ended)
    tracks.push_back(&track);
  sounding.reserve(state->voices.size());
  for (const auto& [id, voice] : state->voices) {
    // Copies: the run goes on after a mid-run write.
    State::Voice cut = voice;
    if (!cut.paused) cut.closeSegment(now);
    if (cut.loop)
      cut.track.playLimit.reset();
    else
      cut.track.playLimit = cut.limit;
    sounding.push_back(std::move(cut.track));
  }
  for (const VoiceTrack& track : sounding)
    tracks.push_back(&track);
  std::string error;
  if (!audio_detail::renderMix(tracks, audio_detail::framesAt(now), mixPath, &error,
                               &state->spool)) {
    Log::diagnosticf("audio", "cannot write the mix %s: %s", mixPath.c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace engine
