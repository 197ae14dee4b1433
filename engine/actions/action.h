// The base classes of timed animations. An action is a value built once and run on a
// target node by the action manager, which steps it every frame with the frame time.
//
// Timing, which the game's timelines and the tests rely on:
// - An action started during frame n is stepped from frame n + 1 on, so an interval action
//   of duration D started at time t reaches its end (update(1)) in the frame stamped t + D.
//   With a fixed step of 1/60 s a one-second action ends on its 60th step.
// - Instant actions finish on their first step.
// - Time is accumulated in double precision and compared with durations within
//   ActionInterval::TIME_EPSILON, so summing float frame times never makes an action a frame
//   late, however many frames or loops it runs.
// - Composites (sequences, spawns, repeats) place their parts on one time line in seconds
//   (advanceTo) and never through a float progress, so their boundaries land in the same
//   frames as if the parts ran alone one after the other.
#pragma once

#include "engine/core/ref.h"

namespace engine {

class Node;

class Action : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;

  // A fresh copy that can run on another target (or the same one again).
  virtual Action* clone() const = 0;
  virtual bool isDone() const { return true; }
  virtual void startWithTarget(Node* target);
  // Called once when the action ends or is removed; the target is forgotten.
  virtual void stop();
  // Advances by dt seconds of frame time.
  virtual void step(float dt) = 0;
  // Applies the state at progress t (0 = start, 1 = end). Easings may hand values outside
  // 0..1 (overshoot); actions apply them as they come or clamp where that has no meaning.
  virtual void update(float /*t*/) {}

  Node* getTarget() const { return target; }
  void setTarget(Node* t) { target = t; }
  Node* getOriginalTarget() const { return originalTarget; }
  void setOriginalTarget(Node* t) { originalTarget = t; }
  int getTag() const { return tag; }
  void setTag(int t) { tag = t; }

 protected:
  Action() = default;

 private:
  Node* target = nullptr;
  Node* originalTarget = nullptr;
  int tag = INVALID_TAG;
};

// An action with a duration in seconds (0 for instant actions, infinity for endless ones).
class FiniteTimeAction : public Action {
 public:
  // Double like the elapsed time, so a composite's parts end exactly where it ends.
  double getDuration() const { return duration; }
  void setDuration(double d) { duration = d; }
  FiniteTimeAction* clone() const override = 0;
  // Applies the state `seconds` after the start. Composites drive their parts through this
  // rather than update(), so boundaries are decided in double precision.
  virtual void advanceTo(double seconds) = 0;

 protected:
  FiniteTimeAction() = default;

 private:
  double duration = 0;
};

// An action that runs over its duration; update() gets the progress from 0 to 1.
class ActionInterval : public FiniteTimeAction {
 public:
  // Far below a frame at any real frame rate, far above the rounding of summing float frame
  // times (and float durations) over minutes of play.
  static constexpr double TIME_EPSILON = 1e-5;
  // Whether a clock showing `seconds` has reached the moment `mark`.
  static bool reached(double seconds, double mark) { return seconds + TIME_EPSILON >= mark; }

  bool isDone() const override;
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  // Default: update() with the progress, exactly 1 once the end is reached.
  void advanceTo(double seconds) override;
  ActionInterval* clone() const override = 0;
  double getElapsed() const { return elapsed; }

 protected:
  ActionInterval() = default;
  bool initWithDuration(double d);

 private:
  // Seconds of frame time since the start, in double precision.
  double elapsed = 0;
};

// An action that happens at once: it runs update(1) on its first step and is done.
class ActionInstant : public FiniteTimeAction {
 public:
  bool isDone() const override { return done; }
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  // Fires once, whatever the time; later calls until the next start do nothing.
  void advanceTo(double seconds) override;
  ActionInstant* clone() const override = 0;

 protected:
  ActionInstant() = default;

 private:
  bool done = false;
};

}  // namespace engine
