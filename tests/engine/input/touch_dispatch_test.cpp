/*
 * Checks who is asked about a touch, who then hears its move and end, and how that holds up when
 * nodes or listeners change. A touch enters through TouchInput, or as a hand-built event in one
 * test, and the dispatcher asks listeners in turn through their began callback. Returning true
 * claims the touch, and only claimers hear the later phases; a claimer that swallows hides the
 * touch from those behind it. Listeners append their names to one log per phase, so the expected
 * strings give both the audience and the order. Logs build up across taps unless a test clears
 * them.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/ref_ptr.h"
#include "engine/core/scene.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener_touch_one_by_one.h"
#include "engine/input/event_touch.h"
#include "engine/input/touch.h"
#include "engine/input/touch_input.h"
#include "input_test_support.h"
#include "support/engine_test.h"

using namespace engine;
using input_test::addArea;
using input_test::addTouchListener;
using input_test::TouchLog;

namespace {

const Rect FULL{0, 0, 1480, 720};
// Ends at x = 740, so a touch at x = 100 hits it and one at x = 1000 misses it.
const Rect LEFT_HALF{0, 0, 740, 720};

class TouchDispatchTest : public testing_support::EngineTest {
 public:  // the table of changes below reaches in from lambdas
  EventDispatcher& dispatcher() { return director->getEventDispatcher(); }
  // A tap with a move in between, so that all three phases are heard.
  void tap(Vec2 point, int id = 0) {
    // The later phases land at an offset of (3, 2), and each must carry the id of the began to
    // reach its claimers.
    input.began(id, point);
    input.moved(id, point + Vec2(3, 2));
    input.ended(id, point + Vec2(3, 2));
  }

  // Tracks live touches by id between calls, so a move or an end has an effect only after a began
  // with the same id.
  TouchInput input;
  // Listeners made by addTouchListener keep a reference to this log, so it has to outlive their
  // last callback.
  TouchLog log;
  // Death flags of nodes; they outlive every scene, which the director destroys at teardown.
  std::deque<bool> goneFlags;
};

TEST_F(TouchDispatchTest, OverlappingLayersClaimAndSwallowInDrawingOrder) {
  // One layer of a case. The members with defaults come last, so a row names them only when it
  // departs from an unscaled, visible layer at global z 0.
  struct LayerSetup {
    const char* name;
    int z;
    Rect area;
    bool swallow;
    float globalZ = 0;
    bool visible = true;
    float scale = 1;
  };
  struct Case {
    const char* what;
    std::vector<LayerSetup> layers;  // added to the scene in this order
    Vec2 point;
    std::string began;  // who was asked, in order
    std::string after;  // who heard the move and the end
  };
  const Case cases[] = {
      {"nobody swallows: every claimer hears, topmost first",
       {{"bottom", 0, FULL, false}, {"middle", 1, FULL, false}, {"top", 2, FULL, false}},
       {100, 100},
       "top middle bottom",
       "top middle bottom"},
      {"a swallowing claimer hides the touch from the layers under it",
       {{"bottom", 0, FULL, false}, {"middle", 1, FULL, true}, {"top", 2, FULL, false}},
       {100, 100},
       "top middle",
       "top middle"},
      {"a swallowing layer that is missed lets the touch through",
       {{"bottom", 0, FULL, false}, {"middle", 1, FULL, false}, {"top", 2, LEFT_HALF, true}},
       {1000, 100},
       "top middle bottom",
       "middle bottom"},
      {"a swallowing layer that is hit takes the touch alone",
       {{"bottom", 0, FULL, false}, {"middle", 1, FULL, false}, {"top", 2, LEFT_HALF, true}},
       {100, 100},
       "top",
       "top"},
      {"local z decides, not the order of adding",
       {{"top", 2, FULL, true}, {"bottom", 0, FULL, true}},
       {100, 100},
       "top",
       "top"},
      {"equal z: the later added is drawn on top",
       {{"first", 0, FULL, true}, {"second", 0, FULL, true}},
       {100, 100},
       "second",
       "second"},
      {"a listener that is asked but misses hears nothing more",
       {{"bottom", 0, FULL, true}, {"top", 1, LEFT_HALF, false}},
       {1000, 100},
       "top bottom",
       "bottom"},
      {"global z beats local z",
       {{"panel", 0, FULL, true, 5}, {"top", 3, FULL, true}},
       {100, 100},
       "panel",
       "panel"},
      {"an invisible layer still hears",
       {{"bottom", 0, FULL, true}, {"hidden", 1, FULL, true, 0, false}},
       {100, 100},
       "hidden",
       "hidden"},
      {"a scaled layer is hit only inside its scaled box",
       {{"bottom", 0, FULL, false}, {"small", 1, LEFT_HALF, true, 0, true, 0.5f}},
       {500, 100},
       "small bottom",
       "bottom"},
      {"a scaled layer is hit inside its scaled box",
       {{"bottom", 0, FULL, false}, {"small", 1, LEFT_HALF, true, 0, true, 0.5f}},
       {300, 100},
       "small",
       "small"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a scene of its own. The expected strings depend on the layers of the previous
    // case no longer being heard.
    Scene* scene = runScene();
    for (const LayerSetup& setup : c.layers) {
      Node* layer = addArea(scene, setup.area, setup.z);
      layer->setGlobalZOrder(setup.globalZ);
      layer->setVisible(setup.visible);
      // The node is anchored at its bottom-left corner, so scale 0.5 shrinks LEFT_HALF to x from 0
      // to 370. A touch at x = 500 then misses it, while one at x = 300 hits it.
      layer->setScale(setup.scale);
      addTouchListener(dispatcher(), layer, setup.name, setup.swallow, log);
    }
    log.clear();
    tap(c.point);
    // Being asked is not the same as claiming. With the top layer on LEFT_HALF and the touch at x
    // = 1000, top is asked and declines, so it appears in `began`, but only middle and bottom
    // appear in `after`. At x = 100 top claims and swallows, and the others are not even asked.
    EXPECT_EQ(log.began.str(), c.began);
    EXPECT_EQ(log.moved.str(), c.after);
    EXPECT_EQ(log.ended.str(), c.after);
    EXPECT_EQ(log.cancelled.str(), "");
  }
}

TEST_F(TouchDispatchTest, ChildrenBehindTheirParentHearAfterIt) {
  Scene* scene = runScene();
  Node* layer = addArea(scene, FULL);
  // A negative z draws this child before its parent. Touches go the other way through the drawing
  // order, so the parent is asked between its two children and the scene, which is drawn first,
  // comes last.
  Node* behind = addArea(layer, FULL, -1);
  Node* front = addArea(layer, FULL, 1);
  addTouchListener(dispatcher(), scene, "scene", false, log);
  addTouchListener(dispatcher(), behind, "behind", false, log);
  addTouchListener(dispatcher(), layer, "layer", false, log);
  addTouchListener(dispatcher(), front, "front", false, log);
  tap({10, 10});
  EXPECT_EQ(log.began.str(), "front layer behind scene");
}

TEST_F(TouchDispatchTest, AmongListenersOfOneNodeTheLatestAddedGoesFirst) {
  Node* layer = addArea(runScene(), FULL);
  addTouchListener(dispatcher(), layer, "older", false, log);
  // Swallows, so a claim here also keeps the older listener of the same node from being asked.
  addTouchListener(dispatcher(), layer, "newer", true, log);
  tap({10, 10});
  EXPECT_EQ(log.began.str(), "newer");
  EXPECT_EQ(log.ended.str(), "newer");
}

TEST_F(TouchDispatchTest, FixedPrioritiesSurroundTheSceneGraph) {
  Node* layer = addArea(runScene(), FULL);
  addTouchListener(dispatcher(), layer, "layer", false, log);
  // Added out of order to show the sorting: negative priorities run before the scene graph and
  // positive ones after it, each in ascending order. 2, -3, -1 therefore become -3, -1, the layer,
  // 2.
  for (int priority : {2, -3, -1}) {
    auto* listener = EventListenerTouchOneByOne::create();
    const std::string name = std::to_string(priority);
    // Claims without a hit test. Swallowing stays at its default, which lets the touch go on to
    // the next listener.
    listener->onTouchBegan = [this, name](Touch*, Event*) {
      log.began.add(name);
      return true;
    };
    listener->onTouchEnded = [this, name](Touch*, Event*) { log.ended.add(name); };
    dispatcher().addEventListenerWithFixedPriority(listener, priority);
  }
  tap({10, 10});
  EXPECT_EQ(log.began.str(), "-3 -1 layer 2");
  EXPECT_EQ(log.ended.str(), "-3 -1 layer 2");
}

TEST_F(TouchDispatchTest, EachFingerGoesOnlyToItsOwnClaimer) {
  Scene* scene = runScene();
  Node* left = addArea(scene, LEFT_HALF);
  Node* right = addArea(scene, {740, 0, 740, 720});
  addTouchListener(dispatcher(), left, "left", true, log);
  addTouchListener(dispatcher(), right, "right", true, log);
  // Both halves have z 0, so right, which was added last, is asked first. It swallows finger 1,
  // and left is not asked about that one.
  input.began(0, {100, 100});
  input.began(1, {1000, 100});
  EXPECT_EQ(log.began.str(), "right left right");  // finger 0 missed right, finger 1 hit it
  // The moves and ends of the two fingers are interleaved, so a dispatcher that remembered only
  // one current claimer would send some of them to the wrong side.
  input.moved(1, {1010, 100});
  input.moved(0, {110, 100});
  input.ended(1, {1010, 100});
  input.moved(0, {120, 100});
  input.ended(0, {120, 100});
  // The first entry belongs to finger 1 and the other two to finger 0.
  EXPECT_EQ(log.moved.str(), "right left left");
  EXPECT_EQ(log.ended.str(), "right left");
}

TEST_F(TouchDispatchTest, EveryClaimerHearsTheEndEvenIfAnotherStartedSwallowing) {
  Scene* scene = runScene();
  Node* lower = addArea(scene, FULL, 0);
  auto* lowerListener = addTouchListener(dispatcher(), lower, "lower", false, log);
  addTouchListener(dispatcher(), addArea(scene, FULL, 1), "upper", false, log);
  input.began(0, {10, 10});
  // Both claimed; now the lower one comes on top and swallows. The upper still gets its end.
  lower->setLocalZOrder(5);
  lowerListener->setSwallowTouches(true);
  input.ended(0, {10, 10});
  EXPECT_EQ(log.began.str(), "upper lower");
  // The end follows the order at the time it is sent, z 5 before z 1, while the began used z 1
  // before z 0. Swallowing decides who may claim during the began; it does not take away a claim
  // already made.
  EXPECT_EQ(log.ended.str(), "lower upper");
}

TEST_F(TouchDispatchTest, StopPropagationKeepsTheBeganFromLaterListeners) {
  Scene* scene = runScene();
  addTouchListener(dispatcher(), addArea(scene, FULL, 0), "bottom", false, log);
  auto* top = addTouchListener(dispatcher(), addArea(scene, FULL, 1), "top", false, log);
  // Replaces the callback set by addTouchListener. Returning false shows that it is
  // stopPropagation, not a swallowed claim, that keeps the began from the bottom layer.
  top->onTouchBegan = [this](Touch*, Event* event) {
    log.began.add("top");
    event->stopPropagation();
    return false;
  };
  tap({10, 10});
  EXPECT_EQ(log.began.str(), "top");
  // Top declined and bottom was not asked, so the touch has no claimer to hear the end.
  EXPECT_EQ(log.ended.str(), "");
}

TEST_F(TouchDispatchTest, TheCurrentTargetIsTheListenersNode) {
  Node* layer = addArea(runScene(), FULL);
  Node* seen = nullptr;
  auto* listener = EventListenerTouchOneByOne::create();
  // The target is read inside the callback, where the event carries the node of the listener being
  // called. No claim is needed for that, so it returns false.
  listener->onTouchBegan = [&seen](Touch*, Event* event) {
    seen = event->getCurrentTarget();
    return false;
  };
  dispatcher().addEventListenerWithSceneGraphPriority(listener, layer);
  tap({10, 10});
  EXPECT_EQ(seen, layer);
}

TEST_F(TouchDispatchTest, ATouchNobodyClaimedIsIgnoredAfterItsBegan) {
  Node* layer = addArea(runScene(), LEFT_HALF);
  addTouchListener(dispatcher(), layer, "layer", false, log);
  // x = 1000 lies outside the layer, which is asked but declines.
  input.began(0, {1000, 100});
  // Moving into the layer does not make it a claimer.
  input.moved(0, {100, 100});
  input.ended(0, {100, 100});
  EXPECT_EQ(log.began.str(), "layer");
  EXPECT_EQ(log.moved.str(), "");
  EXPECT_EQ(log.ended.str(), "");
}

// A node that reports its destruction, to show which cases really destroy one.
class MortalNode : public Node {
 public:
  // The node goes to the autorelease pool, so the caller gets a pointer without owning a
  // reference. Until the pool lets go, removing the node from its parent does not destroy it.
  static MortalNode* create(bool* gone) {
    auto* node = new MortalNode();
    node->gone = gone;
    return autoreleaseIf(node, true);
  }
  // Writes through a raw pointer, so the flag must still exist whenever the node dies, even if
  // that is after the test body has returned.
  ~MortalNode() override { *gone = true; }

 private:
  bool* gone = nullptr;
};

// Each case makes one change from inside top's began callback. It then checks the rest of that
// tap, which nodes died, and who is asked in a second tap once the change has settled.
TEST_F(TouchDispatchTest, ChangingListenersDuringADispatchIsSafe) {
  // What a change can act on. These pointers hold no references, so top or middle must not be used
  // after a case that destroys it.
  struct Layers {
    Node* top;
    Node* middle;
    Node* bottom;
    EventListenerTouchOneByOne* middleListener;
  };
  struct Case {
    const char* what;
    std::function<void(TouchDispatchTest&, Layers&)> change;  // run once, in top's began
    // Who was asked, and who heard the move and the end, in the tap during which the change ran.
    std::string began, after;
    // Whether each node is expected to be destroyed by the time the first tap is over.
    bool middleGone = false, topGone = false;
    std::string nextBegan;  // the began of a second tap
    bool topSwallows = false;
  };
  const Case cases[] = {
      {"top removes its own listener",
       [](TouchDispatchTest& t, Layers& l) { t.dispatcher().removeEventListenersForTarget(l.top); },
       "top middle bottom", "middle bottom", false, false, "middle bottom"},
      {"top removes the listener after it",
       [](TouchDispatchTest& t, Layers& l) {
         t.dispatcher().removeEventListener(l.middleListener);
       },
       "top bottom", "top bottom", false, false, "top bottom"},
      {"top destroys the node after it",
       [](TouchDispatchTest&, Layers& l) { l.middle->removeFromParent(); }, "top bottom",
       "top bottom", true, false, "top bottom"},
      {"top destroys its own node while its callback runs",
       [](TouchDispatchTest&, Layers& l) { l.top->removeFromParent(); }, "top middle bottom",
       "middle bottom", false, true, "middle bottom"},
      {"top takes the node after it off the stage, keeping it",
       [](TouchDispatchTest&, Layers& l) {
         // The extra reference keeps the node alive through the removal. autorelease then hands
         // that reference to the pool, so the node outlives the tap and its flag is still false
         // when checked.
         l.middle->retain();
         l.middle->removeFromParent();
         l.middle->autorelease();
       },
       "top bottom", "top bottom", false, false, "top bottom"},
      {"top removes every listener",
       [](TouchDispatchTest& t, Layers&) { t.dispatcher().removeAllEventListeners(); }, "top", "",
       false, false, ""},
      {"top adds a listener above itself: it joins from the next touch",
       [](TouchDispatchTest& t, Layers& l) {
         // z 9 lies above the three layers at z 0, so the second tap asks this one first.
         Node* added = addArea(l.top->getParent(), FULL, 9);
         addTouchListener(t.dispatcher(), added, "added", false, t.log);
       },
       "top middle bottom", "top middle bottom", false, false, "added top middle bottom"},
      {"a swallowing top that removes itself holds nothing, so the touch goes on",
       [](TouchDispatchTest& t, Layers& l) { t.dispatcher().removeEventListenersForTarget(l.top); },
       "top middle bottom", "middle bottom", false, false, "middle bottom", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene* scene = runScene();
    // Growing a deque at its end keeps references to its elements valid, so nodes from earlier
    // cases still point at their own flags. A vector could move its elements and break that.
    bool& topGone = goneFlags.emplace_back(false);
    bool& middleGone = goneFlags.emplace_back(false);
    Layers layers{MortalNode::create(&topGone), MortalNode::create(&middleGone), Node::create(),
                  nullptr};
    // All have the same z, so adding bottom first and top last is what makes the touch order top,
    // middle, bottom.
    for (Node* layer : {layers.bottom, layers.middle, layers.top}) {
      layer->setContentSize(FULL.size);
      scene->addChild(layer);
    }
    auto* top = addTouchListener(dispatcher(), layers.top, "top", c.topSwallows, log);
    layers.middleListener = addTouchListener(dispatcher(), layers.middle, "middle", false, log);
    addTouchListener(dispatcher(), layers.bottom, "bottom", false, log);
    // Keeps the listener object alive after its node is destroyed, so that isRegistered() can
    // still be called on it.
    RefPtr<EventListenerTouchOneByOne> keepMiddle(layers.middleListener);
    // The pool lets go of the nodes, so that removing one from its parent destroys it.
    frames(1);

    // A copy, because the assignment below replaces the callback it came from.
    auto original = top->onTouchBegan;
    bool changed = false;
    top->onTouchBegan = [&, original](Touch* touch, Event* event) {
      // Runs before the change: the original hit-tests against top's node, which the change may
      // destroy. The result is kept in a local for the same reason.
      const bool claimed = original(touch, event);
      // In cases where top stays, the second tap comes through here again and must not repeat the
      // change.
      if (!changed) {
        changed = true;
        c.change(*this, layers);
      }
      // Once top's listener has been removed, returning true no longer counts: top is missing from
      // `after`, and a swallowing top does not hold the touch back.
      return claimed;
    };
    log.clear();
    tap({10, 10});
    EXPECT_EQ(log.began.str(), c.began);
    EXPECT_EQ(log.moved.str(), c.after);
    EXPECT_EQ(log.ended.str(), c.after);
    EXPECT_EQ(middleGone, c.middleGone);
    EXPECT_EQ(topGone, c.topGone);
    if (c.middleGone) {
      // Destroying the node must also have taken its listener out of the dispatcher.
      EXPECT_FALSE(keepMiddle->isRegistered());
    }
    log.clear();
    // Shows the lasting effect: removed listeners stay away, and an added one now takes part.
    tap({10, 10});
    EXPECT_EQ(log.began.str(), c.nextBegan);
    // Top's wrapper refers to locals of this round, so it must not be called once the round is
    // over.
    dispatcher().removeAllEventListeners();
  }
}

TEST_F(TouchDispatchTest, ListenersOffTheStageOrPausedHearNothingUntilTheyAreBack) {
  Scene* scene = runScene();
  // The test holds its own reference because the layer spends part of the time without a parent.
  RefPtr<Node> layer(addArea(scene, FULL));
  addTouchListener(dispatcher(), layer, "layer", false, log);

  // Passing false keeps the listener registered; it is only silent until the layer is back in the
  // scene.
  layer->removeFromParentAndCleanup(false);
  tap({10, 10});
  EXPECT_EQ(log.began.str(), "");
  scene->addChild(layer);
  tap({10, 10});
  EXPECT_EQ(log.began.str(), "layer");

  log.clear();
  layer->pause();
  tap({10, 10});
  EXPECT_EQ(log.began.str(), "");
  // A listener added while its node is paused starts paused too.
  addTouchListener(dispatcher(), layer, "late", false, log);
  tap({10, 10});
  EXPECT_EQ(log.began.str(), "");
  layer->resume();
  tap({10, 10});
  // Resuming the node wakes both listeners, and the one added last to the same node goes first.
  EXPECT_EQ(log.began.str(), "late layer");
}

TEST_F(TouchDispatchTest, ACoveredSceneHearsNothingUntilItIsShownAgain) {
  Scene* first = runScene();
  addTouchListener(dispatcher(), addArea(first, FULL), "first", false, log);
  Scene* second = Scene::create();
  addTouchListener(dispatcher(), addArea(second, FULL), "second", false, log);
  director->pushScene(second);
  // The change of scene gets a frame to take effect before the tap.
  frames(1);
  tap({10, 10});
  EXPECT_EQ(log.began.str(), "second");
  director->popScene();
  frames(1);
  tap({10, 10});
  // The log was not cleared: "second" comes from the tap before popScene and "first" from the one
  // after it.
  EXPECT_EQ(log.began.str(), "second first");
}

TEST_F(TouchDispatchTest, AClaimerThatLeavesMidTouchMissesItsEndButHearsTheNextTouch) {
  Scene* scene = runScene();
  RefPtr<Node> layer(addArea(scene, FULL));
  addTouchListener(dispatcher(), layer, "layer", true, log);
  input.began(0, {10, 10});
  // The layer has claimed touch 0 by now. Leaving the scene costs it the remaining phases, and no
  // cancelled is sent in their place by this test.
  layer->removeFromParentAndCleanup(false);
  input.moved(0, {12, 10});
  input.ended(0, {12, 10});
  EXPECT_EQ(log.moved.str(), "");
  EXPECT_EQ(log.ended.str(), "");
  scene->addChild(layer);
  tap({10, 10});
  // One began from each touch, but only the second touch reached its end while the layer was in
  // the scene.
  EXPECT_EQ(log.began.str(), "layer layer");
  EXPECT_EQ(log.ended.str(), "layer");
}

TEST_F(TouchDispatchTest, ABeganForAnIdStartsItOverForEveryListener) {
  // A host that reports a new began without ending the old touch: old claims are void.
  Node* layer = addArea(runScene(), LEFT_HALF);
  addTouchListener(dispatcher(), layer, "layer", false, log);
  // The events are built by hand because TouchInput would cancel the old touch itself before a
  // second began, and the dispatcher would not meet this case.
  RefPtr<Touch> first(Touch::create(0, {10, 10}));
  EventTouch began(EventTouch::EventCode::BEGAN, {first.get()});
  dispatcher().dispatchEvent(&began);
  // The same id 0, now at x = 1000, outside the layer. The layer declines, so the end that follows
  // would reach it only through a leftover claim from the first began.
  RefPtr<Touch> second(Touch::create(0, {1000, 10}));
  EventTouch beganAgain(EventTouch::EventCode::BEGAN, {second.get()});
  dispatcher().dispatchEvent(&beganAgain);
  EventTouch ended(EventTouch::EventCode::ENDED, {second.get()});
  dispatcher().dispatchEvent(&ended);
  EXPECT_EQ(log.began.str(), "layer layer");
  EXPECT_EQ(log.ended.str(), "");
}

TEST_F(TouchDispatchTest, DisabledListenersAndADisabledDispatcherAreSkipped) {
  Scene* scene = runScene();
  addTouchListener(dispatcher(), addArea(scene, FULL, 0), "bottom", false, log);
  auto* top = addTouchListener(dispatcher(), addArea(scene, FULL, 1), "top", true, log);
  // Top would otherwise take the touch alone. Disabled, it is neither asked nor able to swallow.
  top->setEnabled(false);
  tap({10, 10});
  EXPECT_EQ(log.began.str(), "bottom");
  dispatcher().setEnabled(false);
  tap({10, 10});
  // Still a single entry, so the second tap added nothing.
  EXPECT_EQ(log.began.str(), "bottom");
}

}  // namespace
