// Easings: wrappers that run an interval action with its progress passed through a curve
// (easing.h). The wrapped action keeps its duration and still ends with progress exactly 1;
// back and elastic curves hand it values outside 0..1 on the way.
#pragma once

#include "engine/actions/action.h"
#include "engine/core/ref_ptr.h"

namespace engine {

class ActionEase : public ActionInterval {
 public:
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  ActionInterval* getInnerAction() const { return inner.get(); }
  // The curve, for progress t in 0..1.
  virtual double ease(double t) const = 0;

 protected:
  ActionEase() = default;
  // False (with a diagnostic on stderr) for a null action.
  bool initWithAction(ActionInterval* action, const char* name);
  RefPtr<ActionInterval> inner;

 private:
  bool innerRunning = false;
};

// An easing with a rate: the exponent of its power curve.
class EaseRateAction : public ActionEase {
 public:
  float getRate() const { return rate; }

 protected:
  EaseRateAction() = default;
  float rate = 2;
};

class EaseIn : public EaseRateAction {
 public:
  static EaseIn* create(ActionInterval* action, float rate);
  EaseIn* clone() const override;
  double ease(double t) const override;

 private:
  EaseIn() = default;
};

class EaseOut : public EaseRateAction {
 public:
  static EaseOut* create(ActionInterval* action, float rate);
  EaseOut* clone() const override;
  double ease(double t) const override;

 private:
  EaseOut() = default;
};

class EaseInOut : public EaseRateAction {
 public:
  static EaseInOut* create(ActionInterval* action, float rate);
  EaseInOut* clone() const override;
  double ease(double t) const override;

 private:
  EaseInOut() = default;
};

class EaseElasticOut : public ActionEase {
 public:
  static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);
  EaseElasticOut* clone() const override;
  double ease(double t) const override;
  float getPeriod() const { return period; }

 private:
  EaseElasticOut() = default;
  float period = 0.3f;
};

class EaseBackIn : public ActionEase {
 public:
  static EaseBackIn* create(ActionInterval* action);
  EaseBackIn* clone() const override;
  double ease(double t) const override;

 private:
  EaseBackIn() = default;
};

class EaseBackOut : public ActionEase {
 public:
  static EaseBackOut* create(ActionInterval* action);
  EaseBackOut* clone() const override;
  double ease(double t) const override;

 private:
  EaseBackOut() = default;
};

class EaseBackInOut : public ActionEase {
 public:
  static EaseBackInOut* create(ActionInterval* action);
  EaseBackInOut* clone() const override;
  double ease(double t) const override;

 private:
  EaseBackInOut() = default;
};

}  // namespace engine
