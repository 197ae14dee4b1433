/*
 * Runs per-frame updates first and timers second, each over a snapshot of raw pointers taken just
 * before its pass. The vectors own the entries, while the per-target maps point into them for
 * lookup. Removing an entry drops it from its map at once but only marks it in the vector, and
 * purge frees it once no update is in progress. That keeps the snapshots valid when callbacks
 * remove entries, including their own.
 */
#include "engine/core/scheduler.h"

#include <algorithm>

namespace engine {

namespace {
// Tolerance for comparing accumulated time with an interval: far below one frame, far above
// the rounding of summing float frame times.
constexpr double TIME_EPSILON = 1e-6;
}  // namespace

// Elapsed time counts towards the delay first, then towards the interval. For example, repeat 2
// allows three calls, because tick returns false when timesExecuted reaches 3.
struct Scheduler::Timer {
  const void* target = nullptr;
  std::string key;
  Callback callback;
  double interval = 0;
  double delay = 0;
  unsigned repeat = 0;
  unsigned timesExecuted = 0;
  double elapsed = 0;
  bool useDelay = false;
  bool removed = false;

  bool forever() const { return repeat == REPEAT_FOREVER; }

  // Returns false once the timer has made its last call.
  bool tick(double dt) {
    elapsed += dt;
    double fired = 0;
    if (useDelay) {
      if (elapsed + TIME_EPSILON < delay) return true;
      elapsed -= delay;
      useDelay = false;
      // The callback receives the nominal delay or interval rather than the time measured; only a
      // zero interval passes on dt.
      fired = delay;
    } else {
      if (elapsed + TIME_EPSILON < interval) return true;
      elapsed -= interval;
      fired = interval > 0 ? interval : dt;
    }
    // A long frame fires once, not in a burst; the excess beyond one interval is dropped.
    if (elapsed > interval) elapsed = interval > 0 ? interval - TIME_EPSILON : 0;
    // The tolerance can fire a call slightly early and leave a tiny negative remainder.
    if (elapsed < 0) elapsed = 0;
    ++timesExecuted;
    // Copy: the callback may unschedule (and so mark) this very timer.
    Callback call = callback;
    call(static_cast<float>(fired));
    return forever() || timesExecuted <= repeat;
  }
};

struct Scheduler::Update {
  const void* target = nullptr;
  int priority = 0;
  Callback callback;
  bool removed = false;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::schedule(Callback callback, const void* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key) {
  // A duplicate is dropped whole, so its paused flag is not applied either.
  if (isScheduled(key, target)) return;
  auto timer = std::make_unique<Timer>();
  timer->target = target;
  timer->key = key;
  timer->callback = std::move(callback);
  timer->interval = std::max(0.0f, interval);
  timer->delay = std::max(0.0f, delay);
  timer->repeat = repeat;
  // Without a delay the first call comes after one full interval, not at once.
  timer->useDelay = delay > 0;
  // The raw pointer stays good when the timers vector grows, since only the unique_ptr moves.
  timersByTarget[target].push_back(timer.get());
  timers.push_back(std::move(timer));
  if (paused) pausedTargets.insert(target);
}

void Scheduler::unschedule(const std::string& key, const void* target) {
  auto it = timersByTarget.find(target);
  if (it == timersByTarget.end()) return;
  auto& list = it->second;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i]->key != key) continue;
    list[i]->removed = true;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    // Erasing the map entry destroys list, so the loop must not touch it again.
    if (list.empty()) timersByTarget.erase(it);
    needsPurge = true;
    break;
  }
  if (!updating) purge();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
  auto it = timersByTarget.find(target);
  if (it == timersByTarget.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](const Timer* t) { return t->key == key; });
}

void Scheduler::scheduleUpdate(const void* target, int priority, bool paused, Callback callback) {
  // A target's existing update keeps its priority; changing it takes an unscheduleUpdate first.
  if (updateByTarget.count(target)) return;
  auto update = std::make_unique<Update>();
  update->target = target;
  update->priority = priority;
  update->callback = std::move(callback);
  updateByTarget[target] = update.get();
  // Equal priorities keep their order of scheduling: adding 0 to -1, 0, 5 puts the new update
  // between 0 and 5.
  auto pos =
      std::upper_bound(updates.begin(), updates.end(), priority,
                       [](int p, const std::unique_ptr<Update>& u) { return p < u->priority; });
  updates.insert(pos, std::move(update));
  if (paused) pausedTargets.insert(target);
}

void Scheduler::unscheduleUpdate(const void* target) {
  auto it = updateByTarget.find(target);
  if (it == updateByTarget.end()) return;
  it->second->removed = true;
  updateByTarget.erase(it);
  needsPurge = true;
  if (!updating) purge();
}

void Scheduler::unscheduleAllForTarget(const void* target) {
  auto it = timersByTarget.find(target);
  if (it != timersByTarget.end()) {
    for (Timer* t : it->second)
      t->removed = true;
    timersByTarget.erase(it);
    needsPurge = true;
  }
  unscheduleUpdate(target);
  pausedTargets.erase(target);
  // unscheduleUpdate returns early for a target without an update, so marked timers still need
  // this purge.
  if (!updating) purge();
}

void Scheduler::unscheduleAll() {
  for (auto& t : timers)
    t->removed = true;
  for (auto& u : updates)
    u->removed = true;
  timersByTarget.clear();
  updateByTarget.clear();
  pausedTargets.clear();
  needsPurge = true;
  if (!updating) purge();
}

// The pause belongs to the target, so it holds its update and all its timers, including ones added
// later.
void Scheduler::pauseTarget(const void* target) {
  pausedTargets.insert(target);
}

void Scheduler::resumeTarget(const void* target) {
  pausedTargets.erase(target);
}

bool Scheduler::isTargetPaused(const void* target) const {
  return pausedTargets.count(target) > 0;
}

// Counts through the map, which leaves out timers marked as removed but not yet purged.
size_t Scheduler::getTimerCount() const {
  size_t n = 0;
  for (const auto& entry : timersByTarget)
    n += entry.second.size();
  return n;
}

void Scheduler::update(float frameDt) {
  // A callback may call update again; only the outermost call purges, because the outer snapshots
  // still hold raw pointers.
  const bool outer = !updating;
  updating = true;
  const double dt = static_cast<double>(frameDt) * timeScale;

  // Snapshots: entries added by callbacks wait for the next frame; removed ones are skipped.
  std::vector<Update*> updateSnapshot;
  updateSnapshot.reserve(updates.size());
  for (auto& u : updates)
    updateSnapshot.push_back(u.get());
  for (Update* u : updateSnapshot) {
    if (u->removed || pausedTargets.count(u->target)) continue;
    Callback call = u->callback;
    call(static_cast<float>(dt));
  }

  std::vector<Timer*> timerSnapshot;
  timerSnapshot.reserve(timers.size());
  for (auto& t : timers)
    timerSnapshot.push_back(t.get());
  for (Timer* t : timerSnapshot) {
    // Checked just before each call, so a pause made by an earlier callback works within the same
    // frame. A paused timer gathers no elapsed time.
    if (t->removed || pausedTargets.count(t->target)) continue;
    // A callback may unschedule its own timer and schedule the same key anew; without the removed
    // check, the new timer would be the one unscheduled here.
    if (!t->tick(dt) && !t->removed) unschedule(t->key, t->target);
  }

  if (outer) {
    updating = false;
    purge();
  }
}

void Scheduler::purge() {
  if (!needsPurge) return;
  needsPurge = false;
  std::erase_if(timers, [](const std::unique_ptr<Timer>& t) { return t->removed; });
  std::erase_if(updates, [](const std::unique_ptr<Update>& u) { return u->removed; });
}

}  // namespace engine
