// Instant actions: each does one thing on its first step and is done. CallFunc (calls a
// function), Show, Hide, ToggleVisibility, Place (sets the position) and RemoveSelf (takes
// the node out of its parent, stopping its actions and timers).
#pragma once

#include <functional>

#include "engine/actions/action.h"
#include "engine/core/math.h"

namespace engine {

class CallFunc : public ActionInstant {
 public:
  static CallFunc* create(std::function<void()> function);
  CallFunc* clone() const override;
  void update(float t) override;

 private:
  CallFunc() = default;
  std::function<void()> function;
};

class Show : public ActionInstant {
 public:
  static Show* create();
  Show* clone() const override { return create(); }
  void update(float t) override;

 private:
  Show() = default;
};

class Hide : public ActionInstant {
 public:
  static Hide* create();
  Hide* clone() const override { return create(); }
  void update(float t) override;

 private:
  Hide() = default;
};

class ToggleVisibility : public ActionInstant {
 public:
  static ToggleVisibility* create();
  ToggleVisibility* clone() const override { return create(); }
  void update(float t) override;

 private:
  ToggleVisibility() = default;
};

class Place : public ActionInstant {
 public:
  static Place* create(const Vec2& position);
  Place* clone() const override { return create(position); }
  void update(float t) override;

 private:
  Place() = default;
  Vec2 position{0, 0};
};

class RemoveSelf : public ActionInstant {
 public:
  static RemoveSelf* create();
  RemoveSelf* clone() const override { return create(); }
  void update(float t) override;

 private:
  RemoveSelf() = default;
};

}  // namespace engine
