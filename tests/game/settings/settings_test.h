// A fixture for the settings panel, the info scene and the sign-up: the carousel fixture (baked
// assets, launch sheets, touches, trace), a way through the gate to the panel, taps on a node's
// middle, a deployment-settings file of the test's own and waiting for HTTP answers.
#pragma once

#include <string>

#include "carousel_test.h"

namespace engine {
class Node;
}
class AppSettings;
class Sets;

namespace settings_test {

class SettingsTest : public menus_test::CarouselTest {
 protected:
  void SetUp() override;
  // Runs the carousel on a screen of that size, taps its settings button and passes the gate.
  AppSettings* openPanel(int width = 1480, int height = 720);
  // Taps the running carousel's settings button and passes the gate.
  AppSettings* openFromCarousel();
  // Down and up at the middle of node's bounding box, in screen points.
  void tapNode(const engine::Node* node, int id = 0);
  engine::Vec2 middleOf(const engine::Node* node) const;
  // Writes a deployment-settings file whose newsletter endpoint is `endpoint`.
  void useEndpoint(const std::string& endpoint);
  // Runs frames until no HTTP answer is pending (at most `seconds` of wall time).
  bool waitForAnswers(double seconds = 30);
  // The running scene's first child, as T.
  template <class T>
  T* runningLayer() const;

  Sets* sets = nullptr;
};

}  // namespace settings_test

#include "engine/core/director.h"
#include "engine/core/scene.h"

template <class T>
T* settings_test::SettingsTest::runningLayer() const {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene || scene->getChildren().empty()) return nullptr;
  return dynamic_cast<T*>(scene->getChildren().front());
}
