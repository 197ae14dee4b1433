// Headless frame pacing. Mesa's software rasterizer draws a frame on its own threads after the
// submission has returned, so a fixed-step run, which submits as fast as the main thread can,
// would queue frame after frame in the driver, each holding its binned geometry and copies of
// what it uploaded: the process grows with every frame the main thread is ahead. The pacer
// bounds that: after each submitted frame it waits until no more than `framesInFlight` frames
// are unfinished.
//
// With EGL_KHR_fence_sync every frame gets a fence and the wait is for the fence of the frame
// `framesInFlight` back, so the main thread goes on to the next frame's update while the
// rasterizer draws this one. Without the extension (or when a fence cannot be made) it falls
// back to glFinish after the frame. A window paces itself by its swap interval and needs none.
//
// Needs the headless context current on the calling thread, from construction to destruction.
#pragma once

#include <deque>

namespace engine {

class FramePacer {
 public:
  enum class Wait { Fence, Finish };

  // Fences when the current EGL display offers them, glFinish otherwise.
  explicit FramePacer(int framesInFlight = 1);
  // The given way of waiting (tests force glFinish with it); Fence falls back to Finish when
  // the display has no fences.
  FramePacer(int framesInFlight, Wait wait);
  ~FramePacer();
  FramePacer(const FramePacer&) = delete;
  FramePacer& operator=(const FramePacer&) = delete;

  // After a frame's GL commands were submitted; returns when at most framesInFlight submitted
  // frames are still being drawn.
  void frameSubmitted();

  Wait getWait() const { return wait; }
  int getFramesInFlight() const { return framesInFlight; }

 private:
  void finishAll();

  int framesInFlight;
  Wait wait;
  void* display = nullptr;
  std::deque<void*> fences;  // oldest first
};

}  // namespace engine
