// Per-frame updates and timers, keyed by (target, key).
//
// A timer fires after `delay` seconds, then every `interval` seconds (0 = every frame), for
// repeat + 1 calls in all (REPEAT_FOREVER: without end). Scheduling a key that is already
// scheduled for the target leaves the running timer untouched. Timers and updates may be
// added and removed from inside callbacks; what is added during a frame first runs in the
// next one. Time is accumulated in double precision so that fixed-step runs are exact.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

class Scheduler {
 public:
  using Callback = std::function<void(float)>;
  static constexpr unsigned REPEAT_FOREVER = 0xFFFFFFFEu;
  // The action manager runs before every other update.
  static constexpr int PRIORITY_SYSTEM = -0x7FFFFFFF;

  Scheduler();
  ~Scheduler();

  void schedule(Callback callback, const void* target, float interval, unsigned repeat, float delay,
                bool paused, const std::string& key);
  void schedule(Callback callback, const void* target, float interval, bool paused,
                const std::string& key) {
    schedule(std::move(callback), target, interval, REPEAT_FOREVER, 0.0f, paused, key);
  }
  void unschedule(const std::string& key, const void* target);
  bool isScheduled(const std::string& key, const void* target) const;

  // One per-frame update per target; lower priorities run first.
  void scheduleUpdate(const void* target, int priority, bool paused, Callback callback);
  void unscheduleUpdate(const void* target);

  void unscheduleAllForTarget(const void* target);
  void unscheduleAll();

  void pauseTarget(const void* target);
  void resumeTarget(const void* target);
  bool isTargetPaused(const void* target) const;

  // Scales the time handed to every callback (1 = real time).
  void setTimeScale(float scale) { timeScale = scale; }
  float getTimeScale() const { return timeScale; }

  void update(float dt);

  size_t getTimerCount() const;

 private:
  struct Timer;
  struct Update;
  void purge();

  std::vector<std::unique_ptr<Update>> updates;  // sorted by priority, stable
  std::unordered_map<const void*, Update*> updateByTarget;
  std::vector<std::unique_ptr<Timer>> timers;  // in order of scheduling
  std::unordered_map<const void*, std::vector<Timer*>> timersByTarget;
  std::unordered_set<const void*> pausedTargets;
  float timeScale = 1.0f;
  bool updating = false;
  bool needsPurge = false;
};

}  // namespace engine
