// The base classes of timed animations. An action is a value built once and run on a
// target node by the action manager, which steps it every frame with the frame time.
//
// Timing: an action started during frame n is stepped from frame n + 1 on, so an interval
// action of duration D started at time t reaches its end in the frame stamped t + D.
// Instant actions finish on their first step.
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
  // Applies the state at progress t (0 = start, 1 = end).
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

// An action with a duration in seconds (0 for instant actions).
class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return duration; }
  void setDuration(float d) { duration = d; }
  FiniteTimeAction* clone() const override = 0;

 protected:
  FiniteTimeAction() = default;

 private:
  float duration = 0;
};

// An action that runs over its duration; update() gets the progress from 0 to 1.
class ActionInterval : public FiniteTimeAction {
 public:
  bool isDone() const override;
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  ActionInterval* clone() const override = 0;
  double getElapsed() const { return elapsed; }

 protected:
  ActionInterval() = default;
  bool initWithDuration(float d);

 private:
  // Seconds since the start, in double precision so that long fixed-step runs stay exact.
  double elapsed = 0;
};

// An action that happens at once: it runs update(1) on its first step and is done.
class ActionInstant : public FiniteTimeAction {
 public:
  bool isDone() const override { return done; }
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  ActionInstant* clone() const override = 0;

 protected:
  ActionInstant() = default;

 private:
  bool done = false;
};

}  // namespace engine
