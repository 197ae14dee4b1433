// Private to engine/audio: whether the sound device may still be playing something to hear.
//
// SDL waits out two buffers' time when it closes a device, so that the last buffers it handed
// the driver play to their end; that wait is only worth it when those buffers hold sound.
// Watching the mixer's output, this tells the exit whether they do: a buffer counts as sound
// when one of its samples is loud enough to hear (a paused, muted or stopped sound mixes to
// silence). Counted in buffers, not time: when SDL's thread falls behind, the last buffers
// still count as held, so the answer errs towards the wait.
#pragma once

namespace engine::audio_detail {

class AudibleTail {
 public:
  // Starts watching the open mixer's output (SDL_mixer's post-mix hook, on SDL's audio thread).
  static void watch();
  // Stops watching (no hook call runs once it returns); what was seen is kept for
  // stillAudible().
  static void unwatch();
  // True when one of the last two buffers mixed held sound: the device may still be playing it.
  // False before any sound and once two silent buffers have followed the last one with sound.
  static bool stillAudible();
  // Forgets every buffer seen (a newly opened device has played nothing).
  static void reset();
};

}  // namespace engine::audio_detail
