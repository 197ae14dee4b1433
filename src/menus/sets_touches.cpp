// The carousel's single-touch listener: the common handling of both rows and the set row's
// half; the character row's half is in sets_character_row.cpp.
#include <cmath>
#include <cstdio>

#include "app/deployment_settings.h"
#include "app/parameters.h"
#include "audio/audio_constructor.h"
#include "engine/core/director.h"
#include "engine/input/touch.h"
#include "engine/services/analytics.h"
#include "menus/paralax_sprite.h"
#include "menus/sets.h"
#include "platform/platform_bridge.h"

namespace {

// Only the first finger is followed.
bool isFirstFinger(const engine::Touch* touch) {
  return touch->getId() == 0;
}

bool ignoresTouches(int mode) {
  return mode == Sets::SET_MOVING || mode == Sets::CHAR_MOVING || mode == Sets::OPENING;
}

bool contains(const engine::Node* node, const engine::Vec2& point) {
  return node->isVisible() && node->getBoundingBox().containsPoint(point);
}

}  // namespace

bool Sets::onTouchBegan(engine::Touch* touch, engine::Event*) {
  if (!isFirstFinger(touch) || inputLocked) return false;
  if (mode == SETTINGS) return true;  // claimed, so that nothing under the panel reacts
  // Set before the mode test, so a finger that lands while a row is still moving is known to be
  // down.
  touchDown = true;
  if (ignoresTouches(mode)) return true;
  const engine::Vec2 point = touch->getLocation();
  touchStart = point;
  touchStartMs = nowMs();
  // The finger takes over from the scheduled steps of both rows; left running, they would go on
  // alongside the drag.
  unschedule("move");
  unschedule("moveChar");
  if (mode == CHAR_REST) {
    charTouchBegan(point);
    return true;
  }
  setTouchBegan(point);
  return true;
}

void Sets::onTouchMoved(engine::Touch* touch, engine::Event*) {
  if (!isFirstFinger(touch) || inputLocked || mode == SETTINGS) return;
  touchDown = true;
  const engine::Vec2 point = touch->getLocation();
  // A tremor is ignored while both limits hold: 10 units after 100 ms do nothing, but 20 units
  // after 100 ms or 1 unit after 300 ms drag the row. The travel swallowed here is not made up,
  // because delta counts from the previous touch position.
  if (nowMs() - touchStartMs < 300 && std::fabs(point.x - touchStart.x) < 15) return;
  if (ignoresTouches(mode)) return;
  const float delta = point.x - touch->getPreviousLocation().x;
  if (mode == CHAR_REST)
    charTouchMoved(delta);
  else
    setTouchMoved(delta);
}

void Sets::onTouchEnded(engine::Touch* touch, engine::Event*) {
  if (!isFirstFinger(touch) || inputLocked || mode == SETTINGS) return;
  touchDown = false;
  if (ignoresTouches(mode)) return;
  const engine::Vec2 point = touch->getLocation();
  const double t = nowMs() - touchStartMs;
  const float dx = point.x - touchStart.x;
  if (mode == CHAR_REST)
    charTouchEnded(point, t, dx);
  else
    setTouchEnded(point, t, dx);
}

void Sets::onTouchCancelled(engine::Touch* touch, engine::Event*) {
  if (!isFirstFinger(touch) || inputLocked || mode == SETTINGS) return;
  touchDown = false;
  // Cleared before setTouchEnded() runs below, so a cancelled press cannot trigger a button.
  moreAppsPressed = false;
  settingsPressed = false;
  if (mode == CHAR_REST) {
    const int k = nearestCharacter();
    if (k >= 0) shiftChar(-characterCard(currentSet, k)->x360);
  } else if (mode == SET_REST) {
    // A slow release without a choice: the nearest set comes to the centre.
    setTouchEnded(touchStart, 300, 0);
  }
}

void Sets::setTouchBegan(const engine::Vec2& point) {
  if (contains(moreAppsButton, point)) {
    moreAppsPressed = true;
  } else if (contains(settingsButton, point)) {
    settingsPressed = true;
  } else if (currentSet == ownSet) {
    stopAllActions();
    sets[static_cast<size_t>(ownSet)].callToAction->setScale(0);
  }
}

// Within the row 100 units of finger travel move it by 75 at stageScale 1 (1.5 * 0.5). Past either
// end it resists: with the end set near x 0 the same travel gives about 12, with it at 256 about
// 9.
void Sets::setTouchMoved(float delta) {
  const int n = setCount();
  float factor = 1.5f;
  if (setOffset > 0 && delta > 0)
    factor = (1 - std::fabs(sets.front().node->getPositionX()) / 1024) * 0.244140625f;
  else if (setOffset < -static_cast<float>(n - 1) * 1024 && delta < 0)
    factor = (1 - std::fabs(sets.back().node->getPositionX()) / 1024) * 0.244140625f;
  setOffset += delta * factor * 0.5f / stageScale;
  // The row can be pulled 250 past either end. With five sets the last rests at -4096 and the
  // lower limit is -4346.
  setOffset = std::clamp(setOffset, -static_cast<float>(n) * 1024 + 774, 250.0f);
  arrange();
}

// Tries the outcomes in order: a button, a slow release, a swipe, a tap at a screen edge, a tap in
// the middle. A button needs both press and release on it.
void Sets::setTouchEnded(const engine::Vec2& point, double t, float dx) {
  const float W = static_cast<float>(Parameters::getInstance()->visibleWidth);
  if (moreAppsPressed && contains(moreAppsButton, point)) {
    moreAppsPressed = false;
    playSound("T1");
    engine::Node* cta = sets[static_cast<size_t>(currentSet)].callToAction;
    cta->stopAllActions();
    cta->setScale(1.0f);
    cta->setOpacity(0);
    PlatformBridge::showParentControl(std::function<void()>([] {
      engine::Analytics::getInstance().logEvent("Open MoreApps");
      PlatformBridge::showMoreApps();
    }));
    return;
  }
  if (settingsPressed && contains(settingsButton, point)) {
    settingsPressed = false;
    playSound("T1");
    engine::Analytics::getInstance().logEvent("Open Settings");
    openSettings();
    return;
  }
  moreAppsPressed = false;
  settingsPressed = false;
  // From 300 ms on the distance moved no longer counts and the set nearest to x 0 is centred; a
  // tie keeps the lower index. Set 2 gives shift(-2048).
  if (t >= 300) {
    int nearest = 0;
    for (int i = 1; i < setCount(); ++i)
      if (std::fabs(sets[static_cast<size_t>(i)].node->getPositionX()) <
          std::fabs(sets[static_cast<size_t>(nearest)].node->getPositionX()))
        nearest = i;
    shift(-static_cast<float>(nearest) * 1024);
    return;
  }
  // A quick finger to the right and a tap in the left eighth both call swipeLeft(). With W at 1000
  // the edge taps begin beyond 875 and below 125.
  if (dx > 25) {
    swipeLeft();
  } else if (dx < -25) {
    swipeRight();
  } else if (point.x > 0.875f * W) {
    swipeRight();
  } else if (point.x < 0.125f * W) {
    swipeLeft();
  } else {
    // A title set is tested first, so it opens its address even when it is also ownSet. Further
    // down the point is converted because the call to action's box is in the coordinates of
    // set.node.
    const MenuSet& set = sets[static_cast<size_t>(currentSet)];
    if (set.titleSet) {
      const std::string address = DeploymentSettings::getInstance().getAddress(CLAY_KIT_KEY);
      PlatformBridge::showParentControl(address);
      engine::Analytics::getInstance().logEvent("Open Amazon " + address);
    } else if (currentSet == ownSet) {
      selectCurrentSet();
    } else if (set.callToAction->getBoundingBox().containsPoint(
                   set.node->convertToNodeSpace(point))) {
      openCompanionApp(set);
    }
  }
}

void Sets::openCompanionApp(const MenuSet& set) {
  const std::string appId = Parameters::getSetLinkByName(set.name, true);
  const std::string name = set.name;
  if (PlatformBridge::canOpenApp(appId.c_str())) {
    // Both strings are captured by value, so the callback may run after this function has
    // returned. The event is logged inside it; in the store case below it is logged as soon as the
    // request is made.
    PlatformBridge::showParentControl(std::function<void()>([appId, name] {
      PlatformBridge::openApp(appId.c_str());
      engine::Analytics::getInstance().logEvent("Open installed " + name);
    }));
    return;
  }
  PlatformBridge::showParentControl(Parameters::getSetLinkByName(set.name, false));
  engine::Analytics::getInstance().logEvent("Open AppStore " + name);
}
