// A fixture for the carousel and the colours scene: everything MenusTest gives, plus the
// shared sheets the launch loads, a running carousel scene, touches and keys
// injected the way the host delivers them, and the trace's bridge and analytics records.
#pragma once

#include <string>
#include <vector>

#include "engine/input/event_keyboard.h"
#include "engine/input/touch_input.h"
#include "menus_test.h"

class Sets;

namespace menus_test {

class CarouselTest : public MenusTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads the sheets the launch loads before the intro.
  void loadLaunchSheets();
  // Creates the carousel scene, runs it and returns its layer (null without one).
  Sets* runCarousel();
  // Writes text as "Sets.xml" in the test's own folder, in front of the baked one.
  void useSetList(const std::string& text);

  void tap(float x, float y, int id = 0);
  void down(float x, float y, int id = 0) { touches.began(id, {x, y}); }
  void move(float x, float y, int id = 0) { touches.moved(id, {x, y}); }
  void up(float x, float y, int id = 0) { touches.ended(id, {x, y}); }
  void backKey();
  // Frames until the carousel's mode is `mode` (at most `limit`); false if it never was.
  bool runUntilMode(Sets* sets, int mode, int limit = 600);

  // Names of the analytics events logged, in order.
  std::vector<std::string> analyticsNames() const;
  // The "op" of every bridge record, in order.
  std::vector<std::string> bridgeOps() const;
  // Paths of the sounds played, in order.
  std::vector<std::string> soundsPlayed() const;

  engine::TouchInput touches;
};

}  // namespace menus_test
