#include "engine/audio/audible_tail.h"

#include <SDL_audio.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace engine::audio_detail {

namespace {

// 8 of 32767, 72 dB below full scale: under the noise of any room on any speaker.
constexpr int INAUDIBLE = 8;
// SDL's close waits two buffers' time: what the driver may still hold is that many buffers.
constexpr uint64_t BUFFERS_HELD = 2;

// Written on SDL's audio thread, read on the main thread. Plain atomics with trivial
// destructors, so a device left running through the exit never touches freed memory.
std::atomic<uint64_t> mixed{0};
// 1 + the number of the last buffer that held sound; 0 for none.
std::atomic<uint64_t> lastSound{0};
// The watched device's sample format, taken when watching starts (the hook asks SDL nothing).
std::atomic<bool> signed16{true};

bool holdsSound(const Uint8* stream, int length) {
  // Not the format asked for: counted as sound, so the exit keeps SDL's wait.
  if (!signed16.load(std::memory_order_relaxed)) return true;
  for (int at = 0; at + 2 <= length; at += 2) {
    int16_t sample = 0;
    std::memcpy(&sample, stream + at, 2);
    if (std::abs(static_cast<int>(sample)) > INAUDIBLE) return true;
  }
  return false;
}

void onMixed(void*, Uint8* stream, int length) {
  const uint64_t number = mixed.load(std::memory_order_relaxed);
  if (length > 0 && holdsSound(stream, length)) lastSound.store(number + 1);
  mixed.store(number + 1);
}

}  // namespace

void AudibleTail::watch() {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (!Mix_QuerySpec(&frequency, &format, &channels)) return;
  signed16.store(format == AUDIO_S16SYS);
  Mix_SetPostMix(onMixed, nullptr);
}

void AudibleTail::unwatch() {
  // Taken under SDL's audio lock: no hook call is running once this returns.
  Mix_SetPostMix(nullptr, nullptr);
}

bool AudibleTail::stillAudible() {
  const uint64_t last = lastSound.load();
  return last != 0 && mixed.load() - (last - 1) <= BUFFERS_HELD;
}

void AudibleTail::reset() {
  mixed.store(0);
  lastSound.store(0);
}

}  // namespace engine::audio_detail
