/*
 * Brings a test from a running carousel to the open settings panel by real touches: a tap on the
 * gear, then the parent gate answered digit by digit. Opening returns null if the carousel, the
 * gate or the panel does not appear, so callers check the pointer first. The other helpers swap in
 * a deployment file of the test's own and keep frames running while HTTP answers arrive.
 */
#include "settings_test.h"

#include <chrono>
#include <thread>

#include "app/deployment_settings.h"
#include "engine/core/node.h"
#include "engine/net/http_client.h"
#include "menus/sets.h"
#include "platform/desktop/parent_gate.h"
#include "settings/app_settings.h"

namespace settings_test {

void SettingsTest::SetUp() {
  CarouselTest::SetUp();
}

AppSettings* SettingsTest::openPanel(int width, int height) {
  useScreen(width, height);
  sets = runCarousel();
  if (!sets) return nullptr;
  return openFromCarousel();
}

AppSettings* SettingsTest::openFromCarousel() {
  const engine::Vec2 gear = sets->getSettingsButton()->getPosition();
  tap(gear.x, gear.y);
  ParentGate* gate = ParentGate::getShown();
  if (!gate) return nullptr;
  // The gate is passed with the product of its two factors, typed from the highest digit: 6 and 7
  // make 42, pressed as 4 and then 2.
  for (const char digit : std::to_string(gate->getFirstFactor() * gate->getSecondFactor()))
    gate->pressDigit(digit - '0');
  gate->submit();
  frames(2);
  return AppSettings::instance;
}

engine::Vec2 SettingsTest::middleOf(const engine::Node* node) const {
  const engine::Rect box = node->getBoundingBox();
  const engine::Vec2 local(box.getMidX(), box.getMidY());
  // A bounding box is given in the parent's coordinates, so the parent does the conversion;
  // without a parent the point is used as it is.
  return node->getParent() ? node->getParent()->convertToWorldSpace(local) : local;
}

void SettingsTest::tapNode(const engine::Node* node, int id) {
  const engine::Vec2 at = middleOf(node);
  tap(at.x, at.y, id);
}

void SettingsTest::useEndpoint(const std::string& endpoint) {
  dir.write("Deployment.xml",
            "<Deployment>\n"
            "  <Address key=\"NEWSLETTER_ENDPOINT\" url=\"" +
                endpoint +
                "\"/>\n"
                "  <Address key=\"PRIVACY_POLICY\" url=\"https://glebnik.test/privacy\"/>\n"
                "  <Address key=\"WEBSITE\" url=\"https://glebnik.test\"/>\n"
                "  <Address key=\"FACEBOOK\" url=\"https://facebook.test/glebnik\"/>\n"
                "  <Address key=\"YOUTUBE\" url=\"https://youtube.test/glebnik\"/>\n"
                "  <Address key=\"TWITTER\" url=\"https://twitter.test/glebnik\"/>\n"
                "  <Address key=\"GAME_STORE_PAGE\" url=\"https://store.test/glebnik\"/>\n"
                "  <Address key=\"SUPPORT_MAIL\" url=\"mailto:help@glebnik.test\"/>\n"
                "  <Value key=\"SUPPORT_EMAIL\" value=\"help@glebnik.test\"/>\n"
                "  <Value key=\"NEWSLETTER_ACCOUNT_ID\" value=\"0123456789abcdef012345678\"/>\n"
                "  <Value key=\"NEWSLETTER_LIST_ID\" value=\"abcdef0123\"/>\n"
                "  <Value key=\"ANALYTICS_DEST\" value=\"glebnik.test\"/>\n"
                "</Deployment>\n");
  // The reset comes after the write, so that settings read earlier do not hide the new file.
  DeploymentSettings::resetForTests();
}

bool SettingsTest::waitForAnswers(double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The limit is wall time because the server answers in real time, while each frame advances the
  // director by a fixed step.
  while (engine::HttpClient::getInstance()->getPendingCount() > 0) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    frames(1);
  }
  frames(1);
  return true;
}

}  // namespace settings_test
