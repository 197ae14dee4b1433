// The rules both implementations share: the stored gate action and its outcomes, and the
// events that the device's threads hand to the engine thread.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/input/event_custom.h"
#include "engine/input/event_dispatcher.h"
#include "platform/photo_data.h"
#include "platform/platform_bridge.h"
#include "platform_test.h"

namespace {

using platform_test::PlatformTest;

// What a listener saw of one event.
struct Heard {
  std::string name;
  std::thread::id thread;
  std::vector<unsigned char> photo;
  // Tells an empty photo from no photo at all, as the byte list is empty in both cases.
  bool photoPresent = false;
  const void* userData = nullptr;
  int status = -1;
  float progress = -1;
};

class BridgeEvents : public PlatformTest {
 protected:
  void listen(const std::string& name) {
    director->getEventDispatcher().addCustomEventListener(name, [this](engine::EventCustom* e) {
      Heard h;
      h.name = e->getEventName();
      h.thread = std::this_thread::get_id();
      h.userData = e->getUserData();
      if (h.name == "DID_TAKE_PHOTO" && e->getUserData()) {
        // The listener owns the record behind the user data, and the unique_ptr frees it once its
        // bytes are copied. A second listener for the same event must not do likewise, and the
        // pointer kept in userData may afterwards be compared but not followed.
        std::unique_ptr<PhotoData> photo(static_cast<PhotoData*>(e->getUserData()));
        h.photoPresent = true;
        h.photo.assign(photo->buffer, photo->buffer + photo->length);
      }
      // getInt and getFloat give null when the event carries no value of that type, and the field
      // then keeps its -1.
      if (const int* status = e->getInt()) h.status = *status;
      if (const float* progress = e->getFloat()) h.progress = *progress;
      heard.push_back(h);
    });
  }
  std::vector<Heard> heard;
  const std::thread::id engineThread = std::this_thread::get_id();
};

TEST_F(BridgeEvents, PhotosFromSeveralThreadsArriveOnTheEngineThreadWithTheirOwnBytes) {
  listen("DID_TAKE_PHOTO");
  std::vector<std::thread> threads;
  for (unsigned char t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      // Each photo tells which thread sent it: thread t sends 100 + t bytes of the value t. A
      // record of 102 bytes must therefore hold nothing but 2s, and bytes mixed up between threads
      // would show.
      std::vector<unsigned char> bytes(100 + t, t);
      PlatformBridge::onPhotoTaken(bytes.data(), bytes.size());
      // The bridge copied them: what the caller does with its array afterwards does not matter.
      std::fill(bytes.begin(), bytes.end(), 0xEE);
    });
  }
  // All the calls have returned before the first frame, so a single frame has to deliver the four
  // photos. Their order depends on how the threads ran, which is why they are ticked off in seen
  // and not compared by position.
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_TRUE(heard.empty()) << "nothing is dispatched on the calling threads";
  frames(1);
  ASSERT_EQ(heard.size(), 4u);
  std::vector<bool> seen(4, false);
  for (const Heard& h : heard) {
    EXPECT_EQ(h.thread, engineThread);
    ASSERT_TRUE(h.photoPresent);
    ASSERT_GE(h.photo.size(), 100u);
    const size_t t = h.photo.size() - 100;
    ASSERT_LT(t, 4u);
    EXPECT_EQ(h.photo, std::vector<unsigned char>(100 + t, static_cast<unsigned char>(t)));
    seen[t] = true;
  }
  EXPECT_EQ(seen, std::vector<bool>(4, true));
}

TEST_F(BridgeEvents, AnEmptyPhotoStillArrivesAsARecordOfSizeZero) {
  listen("DID_TAKE_PHOTO");
  PlatformBridge::onPhotoTaken(nullptr, 0);
  frames(1);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(heard[0].photoPresent);
  EXPECT_TRUE(heard[0].photo.empty());
}

TEST_F(BridgeEvents, APhotoNobodyWaitsForIsDroppedWithOneLine) {
  testing::internal::CaptureStderr();
  const unsigned char bytes[] = {1, 2, 3};
  // No listener was added, so nobody would take over the record and free it. The bridge has to
  // drop the photo without dispatching an event, which the empty trace confirms.
  PlatformBridge::onPhotoTaken(bytes, sizeof bytes);
  frames(1);
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "platform: A photo arrived with no scene waiting for it; dropped\n");
  EXPECT_TRUE(traced("event").empty());
}

TEST_F(BridgeEvents, StatusProgressAndMountedCarryTheirValues) {
  listen("ANDROID_ODR_STATUS");
  listen("ANDROID_ODR_PROGRESS");
  listen("EXTERNAL_RES_MOUNTED");
  // All four calls come from one thread, so their order is fixed and the events can be checked by
  // position.
  std::thread java([] {
    PlatformBridge::onResourcesProgress(0.25f);
    PlatformBridge::onResourcesProgress(1.0f);
    PlatformBridge::onResourcesStatus(2);
    PlatformBridge::onInitComplete();
  });
  java.join();
  frames(1);
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_EQ(heard[0].name, "ANDROID_ODR_PROGRESS");
  EXPECT_FLOAT_EQ(heard[0].progress, 0.25f);
  EXPECT_FLOAT_EQ(heard[1].progress, 1.0f);
  EXPECT_EQ(heard[2].name, "ANDROID_ODR_STATUS");
  EXPECT_EQ(heard[2].status, 2);
  EXPECT_EQ(heard[3].name, "EXTERNAL_RES_MOUNTED");
  EXPECT_EQ(heard[3].userData, nullptr);
  for (const Heard& h : heard)
    EXPECT_EQ(h.thread, engineThread);
  // The typed payloads are in the trace too.
  std::vector<nlohmann::json> events = traced("event");
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[2]["payload"], 2);
}

// The stored gate action: what each outcome does with it.
struct GateCase {
  const char* name;
  friend void PrintTo(const GateCase& c, std::ostream* out) { *out << c.name; }
  bool stored;
  std::vector<bool> outcomes;  // reported one after another, each on its own frame
  int expectedRuns;
};

class GateOutcome : public PlatformTest, public testing::WithParamInterface<GateCase> {};

TEST_P(GateOutcome, RunsTheActionOnceOnlyWhenPassed) {
  const GateCase& c = GetParam();
  int runs = 0;
  std::thread::id ranOn;
  if (c.stored)
    PlatformBridge::parentControlCallback = [&] {
      ++runs;
      ranOn = std::this_thread::get_id();
    };
  for (bool passed : c.outcomes) {
    const int before = runs;
    // Plays the device's side. It is joined at once, so that reading runs does not race with it
    // and an action run on the wrong thread would already be counted.
    std::thread java([passed] { PlatformBridge::onParentControlResult(passed); });
    java.join();
    EXPECT_EQ(runs, before) << "the action waits for the engine thread";
    frames(1);
  }
  EXPECT_EQ(runs, c.expectedRuns) << c.name;
  if (runs) {
    EXPECT_EQ(ranOn, std::this_thread::get_id());
  }
  EXPECT_FALSE(PlatformBridge::parentControlCallback) << "the store is empty after any outcome";
}

// In "failed, then passed" the failure empties the store, so the pass that follows finds nothing
// to run and the count stays 0. "Passed twice" stays at 1 for the same reason.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, GateOutcome,
    testing::Values(GateCase{"passed", true, {true}, 1}, GateCase{"not passed", true, {false}, 0},
                    GateCase{"passed twice", true, {true, true}, 1},
                    GateCase{"failed, then passed with no new request", true, {false, true}, 0},
                    GateCase{"passed with nothing stored", false, {true}, 0}),
    [](const testing::TestParamInfo<GateCase>& info) {
      // GoogleTest does not accept blanks or commas in a test name, so the index is used here and
      // the case's own name is left to the messages.
      return "case" + std::to_string(info.index);
    });

TEST_F(PlatformTest, APassedGateWithNothingWaitingSaysSoOnOneLine) {
  testing::internal::CaptureStderr();
  PlatformBridge::onParentControlResult(true);
  frames(1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "platform: The parental gate was passed with no action waiting; nothing to do\n");
}

TEST_F(PlatformTest, AnActionThatOpensANewGateKeepsTheNewGatesAction) {
  int secondRuns = 0;
  // The action fills the store while it is itself being run from there. The bridge has to take it
  // out before calling it: emptying the store afterwards would lose the new action, and assigning
  // over a std::function that is still running would destroy it under way.
  PlatformBridge::parentControlCallback = [&] {
    PlatformBridge::parentControlCallback = [&] { ++secondRuns; };
  };
  PlatformBridge::onParentControlResult(true);
  frames(1);
  ASSERT_TRUE(PlatformBridge::parentControlCallback);
  PlatformBridge::onParentControlResult(true);
  frames(1);
  EXPECT_EQ(secondRuns, 1);
}

}  // namespace

namespace {

TEST_F(PlatformTest, ACallbackAfterTheEngineEndedIsIgnoredAndStartsNoNewOne) {
  engine::Director::destroyInstance();
  testing::internal::CaptureStderr();
  std::thread java([] { PlatformBridge::onResourcesStatus(2); });
  java.join();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "platform: A device callback arrived after the game ended; ignored\n");
  EXPECT_EQ(engine::Director::peekInstance(), nullptr);
}

}  // namespace
