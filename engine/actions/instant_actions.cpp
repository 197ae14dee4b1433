#include "engine/actions/instant_actions.h"

#include "engine/core/node.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> function) {
  auto* action = new CallFunc();
  action->function = std::move(function);
  return autoreleaseIf(action, true);
}

CallFunc* CallFunc::clone() const {
  return create(function);
}

void CallFunc::update(float /*t*/) {
  if (function) function();
}

Show* Show::create() {
  return autoreleaseIf(new Show(), true);
}

void Show::update(float /*t*/) {
  getTarget()->setVisible(true);
}

Hide* Hide::create() {
  return autoreleaseIf(new Hide(), true);
}

void Hide::update(float /*t*/) {
  getTarget()->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() {
  return autoreleaseIf(new ToggleVisibility(), true);
}

void ToggleVisibility::update(float /*t*/) {
  getTarget()->setVisible(!getTarget()->isVisible());
}

Place* Place::create(const Vec2& position) {
  auto* action = new Place();
  action->position = position;
  return autoreleaseIf(action, true);
}

void Place::update(float /*t*/) {
  getTarget()->setPosition(position);
}

RemoveSelf* RemoveSelf::create() {
  return autoreleaseIf(new RemoveSelf(), true);
}

void RemoveSelf::update(float /*t*/) {
  // With cleanup: this stops the node's actions, this one and its sequence included; the
  // action manager keeps both alive until the step returns.
  getTarget()->removeFromParentAndCleanup(true);
}

}  // namespace engine
