/*
 * Sends key presses and releases through KeyInput's static calls and checks which keyboard
 * listeners hear them, in what order and when they are passed over. The listeners write to one log
 * held by the fixture, so comparing a single string covers both who heard a key and the order.
 * Listeners bound to a node follow the scene graph, so those tests run a scene first and add the
 * listeners to nodes in it. The last two tests check key names in both directions and the trace
 * records that injected keys leave.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_keyboard.h"
#include "engine/input/event_listener_keyboard.h"
#include "engine/input/key_input.h"
#include "engine/trace/trace.h"
#include "input_test_support.h"
#include "support/engine_test.h"
#include "support/temp_dir.h"

using namespace engine;
using input_test::addArea;
using input_test::Log;
using KeyCode = EventKeyboard::KeyCode;

namespace {

const Rect FULL{0, 0, 1480, 720};

class KeyboardTest : public testing_support::EngineTest {
 protected:
  EventDispatcher& dispatcher() { return director->getEventDispatcher(); }
  // Returns the listener unregistered, so that the test chooses between scene-graph and fixed
  // priority. The lambdas copy `name` but reach the log through `this`.
  EventListenerKeyboard* keys(const std::string& name) {
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [this, name](KeyCode key, Event*) {
      log.add(name + " down " + keyCodeName(key));
    };
    listener->onKeyReleased = [this, name](KeyCode key, Event*) {
      log.add(name + " up " + keyCodeName(key));
    };
    return listener;
  }

  Log log;
};

TEST_F(KeyboardTest, TheBackKeyReachesEveryKeyboardListenerInPriorityOrder) {
  Scene* scene = runScene();
  dispatcher().addEventListenerWithSceneGraphPriority(keys("carousel"), addArea(scene, FULL, 0));
  dispatcher().addEventListenerWithSceneGraphPriority(keys("panel"), addArea(scene, FULL, 99));
  // Fixed priority 1 comes after both scene-graph listeners, which are ordered by z: 99 before 0.
  dispatcher().addEventListenerWithFixedPriority(keys("host"), 1);
  KeyInput::pressed(KeyCode::KEY_BACK);
  KeyInput::released(KeyCode::KEY_BACK);
  EXPECT_EQ(log.str(),
            "panel down back carousel down back host down back "
            "panel up back carousel up back host up back");
}

TEST_F(KeyboardTest, AScreenThatLeftOrPausedDoesNotHearTheBackKey) {
  Scene* scene = runScene();
  // The reference keeps the node alive while it has no parent, so the same node and listener can
  // return to the scene later.
  RefPtr<Node> screen(addArea(scene, FULL));
  dispatcher().addEventListenerWithSceneGraphPriority(keys("screen"), screen);
  screen->pause();
  KeyInput::released(KeyCode::KEY_BACK);
  screen->resume();
  // Passing false leaves the listener registered with the node, which is what the final release
  // depends on.
  screen->removeFromParentAndCleanup(false);
  KeyInput::released(KeyCode::KEY_BACK);
  EXPECT_EQ(log.str(), "");
  scene->addChild(screen);
  KeyInput::released(KeyCode::KEY_BACK);
  EXPECT_EQ(log.str(), "screen up back");
}

TEST_F(KeyboardTest, ClosingTheScreenFromTheBackKeyStopsNothingElse) {
  // The usual handler: the back key pops the screen, whose listener goes with it.
  Scene* scene = runScene();
  Node* screen = addArea(scene, FULL, 1);
  auto* closer = EventListenerKeyboard::create();
  closer->onKeyReleased = [this, screen](KeyCode, Event*) {
    log.add("close");
    screen->removeFromParent();
  };
  dispatcher().addEventListenerWithSceneGraphPriority(closer, screen);
  dispatcher().addEventListenerWithSceneGraphPriority(keys("below"), addArea(scene, FULL, 0));
  // After a frame the pool no longer holds the screen, so removeFromParent in the handler destroys
  // it in the middle of the dispatch.
  frames(1);
  KeyInput::released(KeyCode::KEY_BACK);
  KeyInput::released(KeyCode::KEY_BACK);
  EXPECT_EQ(log.str(), "close below up back below up back");
}

TEST_F(KeyboardTest, KeyNamesRoundTrip) {
  struct Case {
    KeyCode key;
    const char* name;
  };
  const Case cases[] = {
      {KeyCode::KEY_BACK, "back"},
      {KeyCode::KEY_ESCAPE, "escape"},
      {KeyCode::KEY_BACKSPACE, "backspace"},
      {KeyCode::KEY_ENTER, "enter"},
      {KeyCode::KEY_0, "0"},
      {KeyCode::KEY_9, "9"},
      {KeyCode::KEY_A, "a"},
      {KeyCode::KEY_Z, "z"},
      {KeyCode::KEY_LEFT_ARROW, "left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keyCodeName(c.key), c.name);
    EXPECT_EQ(keyCodeFromName(c.name), c.key);
  }
  // The lookup is exact: a misspelt, empty or upper-case name gives KEY_NONE.
  EXPECT_EQ(keyCodeFromName("bakc"), KeyCode::KEY_NONE);
  EXPECT_EQ(keyCodeFromName(""), KeyCode::KEY_NONE);
  EXPECT_EQ(keyCodeFromName("A"), KeyCode::KEY_NONE);
}

TEST_F(KeyboardTest, InjectedKeysAreTraced) {
  testing_support::TempDir dir;
  const std::string path = dir.file("trace.jsonl");
  ASSERT_TRUE(Trace::getInstance().open(path));
  KeyInput::pressed(KeyCode::KEY_BACK);
  KeyInput::released(KeyCode::KEY_BACK);
  // Closed before reading, so that both records are in the file.
  Trace::getInstance().close();
  std::istringstream lines(testing_support::readFile(path));
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  const auto a = nlohmann::json::parse(first), b = nlohmann::json::parse(second);
  EXPECT_EQ(a["kind"], "key");
  EXPECT_EQ(a["phase"], "pressed");
  EXPECT_EQ(a["key"], "back");
  EXPECT_EQ(b["phase"], "released");
}

}  // namespace
