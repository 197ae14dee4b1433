/*
 * Registers custom event listeners with the director's dispatcher, dispatches events by name and
 * compares the order in which the callbacks ran. Callbacks append words to one shared log, so a
 * single string shows who heard an event, how often and in what order; the log accumulates within
 * a test unless cleared. Listeners are ranked either by a fixed number or by their node's place in
 * the scene, and the latter also depends on the node being on stage and not paused. Further tests
 * change listeners in the middle of a dispatch, follow payloads to callbacks and into the trace,
 * and check that bad registrations are refused.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/input/event_custom.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener_custom.h"
#include "engine/input/touch_input.h"
#include "engine/trace/trace.h"
#include "input_test_support.h"
#include "support/engine_test.h"
#include "support/json_lines.h"
#include "support/temp_dir.h"

using namespace engine;
using input_test::addArea;
using input_test::addTouchListener;
using input_test::Log;

namespace {

// Areas of this size share the same rectangle, so the z order passed to addArea is what sets them
// apart, and a touch at (10, 10) lies inside each.
const Rect FULL{0, 0, 1480, 720};

// Listeners made here capture the fixture to reach its log. The expected strings are the logged
// words joined by spaces, and an unchanged string after a dispatch means that nobody heard it.
class CustomEventTest : public testing_support::EngineTest {
 protected:
  EventDispatcher& dispatcher() { return director->getEventDispatcher(); }
  // A listener that logs `word` whenever `eventName` is dispatched.
  EventListenerCustom* listen(const std::string& eventName, const std::string& word) {
    // The listener comes back unregistered, so a test can choose how to add it, or keep the
    // pointer to remove or inspect it. The word is copied into the callback.
    return EventListenerCustom::create(eventName, [this, word](EventCustom*) { log.add(word); });
  }
  // The priority must not be 0, which the dispatcher refuses.
  void addFixed(const std::string& word, int priority, const std::string& eventName = "E") {
    dispatcher().addEventListenerWithFixedPriority(listen(eventName, word), priority);
  }
  void addOnNode(const std::string& word, Node* node, const std::string& eventName = "E") {
    dispatcher().addEventListenerWithSceneGraphPriority(listen(eventName, word), node);
  }

  Log log;
};

TEST_F(CustomEventTest, NegativeFixedThenSceneGraphTopmostFirstThenPositiveFixed) {
  Scene* scene = runScene();
  Node* bottom = addArea(scene, FULL, 0);
  Node* top = addArea(scene, FULL, 1);
  // Added out of order on purpose: registration order must not matter across groups.
  addFixed("+3", 3);
  addOnNode("bottom", bottom);
  addFixed("-1", -1);
  addOnNode("top", top);
  addFixed("+1", 1);
  addFixed("-5", -5);
  addOnNode("top-later", top);
  dispatcher().dispatchCustomEvent("E");
  // Fixed priorities run in ascending order, the negative ones before the scene graph and the
  // positive ones after it. Within the scene graph the higher z comes first, and on one node the
  // listener added last leads, hence top-later before top.
  EXPECT_EQ(log.str(), "-5 -1 top-later top bottom +1 +3");
}

TEST_F(CustomEventTest, EqualFixedPrioritiesKeepTheOrderOfAdding) {
  addFixed("a", 1);
  addFixed("b", 1);
  // No priority is given here. The listener lines up after two of priority 1, and in the
  // self-removal test before one of priority 2, so it ranks as 1.
  dispatcher().addCustomEventListener("E", [this](EventCustom*) { log.add("c"); });
  dispatcher().dispatchCustomEvent("E");
  EXPECT_EQ(log.str(), "a b c");
}

TEST_F(CustomEventTest, OnlyListenersOfTheNameHearIt) {
  addFixed("language", 1, "language");
  addFixed("other", 1, "runAnimation");
  dispatcher().dispatchCustomEvent("language");
  // A name without listeners is allowed and leaves the log as it was.
  dispatcher().dispatchCustomEvent("nobody listens");
  EXPECT_EQ(log.str(), "language");
  // Removal goes by name: the runAnimation listener stays registered and is heard below.
  dispatcher().removeCustomEventListeners("language");
  dispatcher().dispatchCustomEvent("language");
  dispatcher().dispatchCustomEvent("runAnimation");
  EXPECT_EQ(log.str(), "language other");
}

// Priority 1 has already run when the listener at 2 stops the event, so stopping affects just
// those still waiting, here the one at 3.
TEST_F(CustomEventTest, StopPropagationEndsTheDispatch) {
  addFixed("first", 1);
  dispatcher().addEventListenerWithFixedPriority(
      EventListenerCustom::create("E",
                                  [this](EventCustom* event) {
                                    log.add("stopper");
                                    event->stopPropagation();
                                  }),
      2);
  addFixed("never", 3);
  dispatcher().dispatchCustomEvent("E");
  EXPECT_EQ(log.str(), "first stopper");
}

TEST_F(CustomEventTest, ListenersOfANodeOffTheStageOrPausedResumeOnReentry) {
  Scene* scene = runScene();
  // The reference keeps the node alive while it has no parent, since the test adds the same node
  // back later.
  RefPtr<Node> node(addArea(scene, FULL));
  addOnNode("node", node);
  // Passing false skips the cleanup. The listener stays attached but silent, and is heard again
  // after addChild without being registered anew.
  node->removeFromParentAndCleanup(false);
  dispatcher().dispatchCustomEvent("E");
  EXPECT_EQ(log.str(), "");
  scene->addChild(node);
  dispatcher().dispatchCustomEvent("E");
  EXPECT_EQ(log.str(), "node");
  node->pause();
  dispatcher().dispatchCustomEvent("E");
  EXPECT_EQ(log.str(), "node");
  node->resume();
  dispatcher().dispatchCustomEvent("E");
  EXPECT_EQ(log.str(), "node node");
}

// The pause belongs to the node and not to the listeners it had at the time, so one added later
// starts out silent as well.
TEST_F(CustomEventTest, AListenerAddedToAPausedNodeWaitsForItsResume) {
  Node* node = addArea(runScene(), FULL);
  node->pause();
  // Taking the node's listeners away does not forget that the node is paused.
  addOnNode("old", node);
  dispatcher().removeEventListenersForTarget(node);
  addOnNode("new", node);
  dispatcher().dispatchCustomEvent("E");
  EXPECT_EQ(log.str(), "");
  node->resume();
  dispatcher().dispatchCustomEvent("E");
  EXPECT_EQ(log.str(), "new");
}

TEST_F(CustomEventTest, AListenerOnANodeThatNeverRanHearsNothing) {
  // A scene is running, so the silence comes from the node never having been added to it.
  runScene();
  Node* loose = Node::create();
  addOnNode("loose", loose);
  dispatcher().dispatchCustomEvent("E");
  EXPECT_EQ(log.str(), "");
}

TEST_F(CustomEventTest, ADestroyedNodeTakesItsListenersAlong) {
  Scene* scene = runScene();
  Node* node = addArea(scene, FULL);
  // Held by the test so that the listener can still be questioned once its node is gone.
  RefPtr<EventListenerCustom> listener(listen("E", "node"));
  dispatcher().addEventListenerWithSceneGraphPriority(listener, node);
  frames(1);  // the pool lets go, the scene is the only owner
  // The node is destroyed here and its pointer must not be used again; the checks below therefore
  // ask the listener, which must have dropped both its registration and its node.
  node->removeFromParent();
  EXPECT_FALSE(listener->isRegistered());
  EXPECT_EQ(listener->getAssociatedNode(), nullptr);
  dispatcher().dispatchCustomEvent("E");
  EXPECT_EQ(log.str(), "");
}

TEST_F(CustomEventTest, ACustomEventPostedFromATouchHandlerIsDeliveredAtOnce) {
  Scene* scene = runScene();
  input_test::TouchLog touches;
  addTouchListener(dispatcher(), addArea(scene, FULL, 0), "bottom", false, touches);
  auto* top = addTouchListener(dispatcher(), addArea(scene, FULL, 1), "top", false, touches);
  // Replacing the callbacks of top takes it out of the touches log, which is why that log names
  // just bottom. Returning true claims the touch, so that the ended phase reaches this listener
  // too.
  top->onTouchBegan = [this](Touch*, Event*) {
    log.add("top");
    dispatcher().dispatchCustomEvent("OPEN_CHAR", std::string("Sova"));
    return true;
  };
  top->onTouchEnded = [this](Touch*, Event*) {
    log.add("top-ended");
    dispatcher().dispatchCustomEvent("E");
  };
  dispatcher().addCustomEventListener("OPEN_CHAR", [this](EventCustom* event) {
    // The cast fits because the event is dispatched with a std::string. The user data is an
    // untyped pointer, so sender and listener must agree on the type.
    log.add("open " + *static_cast<std::string*>(event->getUserData()));
  });
  addFixed("E", 1);
  TouchInput input;
  input.began(0, {10, 10});
  input.ended(0, {10, 10});
  // "open Sova" stands between top and top-ended: the nested dispatch ran during the touch
  // callback and was not queued for a later frame.
  EXPECT_EQ(log.str(), "top open Sova top-ended E");
  EXPECT_EQ(touches.began.str(), "bottom");
  EXPECT_EQ(touches.ended.str(), "bottom");
}

TEST_F(CustomEventTest, NestedDispatchesSeeTheLatestListeners) {
  // A's first listener posts B; B's listener removes A's second listener and adds a third.
  EventListenerCustom* second = listen("A", "a2");
  dispatcher().addEventListenerWithFixedPriority(
      EventListenerCustom::create("A",
                                  [this](EventCustom*) {
                                    log.add("a1");
                                    dispatcher().dispatchCustomEvent("B");
                                  }),
      1);
  dispatcher().addEventListenerWithFixedPriority(second, 2);
  dispatcher().addCustomEventListener("B", [this, second](EventCustom*) {
    log.add("b");
    dispatcher().removeEventListener(second);
    addFixed("a3", 3, "A");
  });
  dispatcher().dispatchCustomEvent("A");
  // a2 was removed before its turn; a3 came in during the dispatch and waits for the next.
  EXPECT_EQ(log.str(), "a1 b");
  log.clear();
  dispatcher().dispatchCustomEvent("A");
  // B's listener runs again and adds another a3, which in turn waits for a later dispatch. That is
  // why a3 is heard once here and not twice.
  EXPECT_EQ(log.str(), "a1 b a3");
}

TEST_F(CustomEventTest, AListenerRemovingItselfIsCalledOnce) {
  EventListenerCustom* once = nullptr;
  // Captured by reference because the pointer is known only after the call returns; a copy would
  // hold the null from above. The variable must outlive the dispatches that run the callback.
  once = dispatcher().addCustomEventListener("E", [this, &once](EventCustom*) {
    log.add("once");
    dispatcher().removeEventListener(once);
  });
  addFixed("after", 2);
  dispatcher().dispatchCustomEvent("E");
  dispatcher().dispatchCustomEvent("E");
  // The first dispatch gives "once after" and the second just "after": removing itself neither
  // skips the next listener nor leaves a second call.
  EXPECT_EQ(log.str(), "once after after");
}

TEST_F(CustomEventTest, PayloadsReachListenersThroughTheUserDataPointer) {
  std::string text;
  int number = 0;
  float fraction = 0;
  void* raw = nullptr;
  dispatcher().addCustomEventListener("AUDIO_FINISH", [&](EventCustom* e) {
    text = *static_cast<std::string*>(e->getUserData());
    // For a text payload getString gives the same pointer as the user data; for the int below it
    // gives null. A listener can use this to tell text from other payloads.
    EXPECT_EQ(e->getString(), e->getUserData());
  });
  dispatcher().addCustomEventListener("ANDROID_ODR_STATUS", [&](EventCustom* e) {
    number = *static_cast<int*>(e->getUserData());
    EXPECT_EQ(e->getString(), nullptr);
  });
  dispatcher().addCustomEventListener("ANDROID_ODR_PROGRESS", [&](EventCustom* e) {
    fraction = *static_cast<float*>(e->getUserData());
  });
  dispatcher().addCustomEventListener("DID_TAKE_PHOTO",
                                      [&](EventCustom* e) { raw = e->getUserData(); });
  int photo = 7;
  // The literal arrives as a std::string, so listeners cast to that and not to a character
  // pointer.
  dispatcher().dispatchCustomEvent("AUDIO_FINISH", "LIPS");
  dispatcher().dispatchCustomEvent("ANDROID_ODR_STATUS", 2);
  dispatcher().dispatchCustomEvent("ANDROID_ODR_PROGRESS", 0.25f);
  dispatcher().dispatchCustomEvent("DID_TAKE_PHOTO", &photo);
  EXPECT_EQ(text, "LIPS");
  EXPECT_EQ(number, 2);
  EXPECT_EQ(fraction, 0.25f);
  // A pointer payload is handed through as it is: the listener gets the address of photo itself,
  // not the address of a copy.
  EXPECT_EQ(raw, &photo);
}

TEST_F(CustomEventTest, TheTraceRecordsEveryCustomEventWithItsTypedPayload) {
  testing_support::TempDir dir;
  const std::string path = dir.file("trace.jsonl");
  // The trace is a single shared instance, so it is closed before the file is read, and later
  // dispatches do not add to it.
  ASSERT_TRUE(Trace::getInstance().open(path));
  int photo = 1;
  dispatcher().dispatchCustomEvent("AUDIO_FINISH", std::string("DONE_FINISH_AUDIO_360"));
  dispatcher().dispatchCustomEvent("ANDROID_ODR_STATUS", 1);
  dispatcher().dispatchCustomEvent("ANDROID_ODR_PROGRESS", 0.3f);
  dispatcher().dispatchCustomEvent("DID_TAKE_PHOTO", &photo);
  dispatcher().dispatchCustomEvent("language");
  // An event built by hand and sent through dispatchEvent must be traced as well, not just those
  // from dispatchCustomEvent.
  EventCustom direct("runAnimation");
  dispatcher().dispatchEvent(&direct);
  Trace::getInstance().close();

  const std::vector<nlohmann::json> records = testing_support::readJsonLines(path);
  struct Expected {
    const char* name;
    nlohmann::json payload;  // null: no payload field
  };
  const Expected expected[] = {
      {"AUDIO_FINISH", "DONE_FINISH_AUDIO_360"},
      {"ANDROID_ODR_STATUS", 1},
      {"ANDROID_ODR_PROGRESS", 0.3},  // the float as written, not 0.30000001192...
      {"DID_TAKE_PHOTO", nullptr},
      {"language", nullptr},
      {"runAnimation", nullptr},
  };
  // An ASSERT, because the loop below uses one index for both lists and must not run past the
  // shorter one.
  ASSERT_EQ(records.size(), std::size(expected));
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(records[i]["kind"], "event");
    EXPECT_EQ(records[i]["name"], expected[i].name);
    // A pointer payload leaves no field in the record, so DID_TAKE_PHOTO looks the same as an
    // event sent without a payload.
    if (expected[i].payload.is_null())
      EXPECT_FALSE(records[i].contains("payload"));
    else
      EXPECT_EQ(records[i]["payload"], expected[i].payload);
  }
  // The JSON library compares numbers by value, so 1 equals 1.0 and the loop above would not
  // notice a wrong number type.
  EXPECT_TRUE(records[0]["payload"].is_string());
  EXPECT_TRUE(records[1]["payload"].is_number_integer());
  EXPECT_TRUE(records[2]["payload"].is_number_float());
}

TEST_F(CustomEventTest, BadRegistrationsAreRefusedWithOneLine) {
  EventListenerCustom* listener = listen("E", "once");
  testing::internal::CaptureStderr();
  // Negative priorities come before the scene graph and positive ones after it; 0 has no place in
  // that order and is refused.
  dispatcher().addEventListenerWithFixedPriority(listener, 0);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("priority 0"), std::string::npos) << said;
  // The first newline is also the last character, so exactly one line was printed. An empty text
  // would pass this too, but the check above rules it out.
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
  EXPECT_FALSE(listener->isRegistered());

  // The refusal left the listener unregistered, so it can still be added with a valid priority.
  dispatcher().addEventListenerWithFixedPriority(listener, 1);
  testing::internal::CaptureStderr();
  dispatcher().addEventListenerWithFixedPriority(listener, 2);
  said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("already added"), std::string::npos) << said;
  dispatcher().dispatchCustomEvent("E");
  // Heard once: the refused second add neither doubled the listener nor removed the first
  // registration.
  EXPECT_EQ(log.str(), "once");

  testing::internal::CaptureStderr();
  dispatcher().addEventListenerWithFixedPriority(nullptr, 1);
  dispatcher().addEventListenerWithSceneGraphPriority(listen("E", "no node"), nullptr);
  said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("null listener"), std::string::npos) << said;
  EXPECT_NE(said.find("needs a node"), std::string::npos) << said;
}

TEST_F(CustomEventTest, AClonedListenerIsIndependent) {
  Scene* scene = runScene();
  EventListenerCustom* original = listen("E", "heard");
  addOnNode("bottom", addArea(scene, FULL));
  dispatcher().addEventListenerWithSceneGraphPriority(original, addArea(scene, FULL, 1));
  // The original is registered at this point, yet its clone is not. The clone brings the callback
  // along but must be added by itself.
  EventListenerCustom* copy = original->clone();
  EXPECT_FALSE(copy->isRegistered());
  dispatcher().addEventListenerWithSceneGraphPriority(copy, addArea(scene, FULL, 2));
  original->setEnabled(false);
  dispatcher().dispatchCustomEvent("E");
  // The copy at z 2 says heard and the z 0 listener says bottom. The original at z 1 is silent, as
  // disabling it after cloning did not touch the copy.
  EXPECT_EQ(log.str(), "heard bottom");
}

}  // namespace
