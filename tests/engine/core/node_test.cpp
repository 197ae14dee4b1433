/*
 * Checks how a node places itself in its parent, converts points to and from the world, orders and
 * finds its children, and hands opacity, colour and camera mask down the tree. Each test builds a
 * small tree of its own, sets properties and reads back what the node derives from them. Only the
 * enter and exit test puts nodes on a running scene; the others work off stage, without running a
 * frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/layer.h"
#include "engine/core/layer_color.h"
#include "engine/core/node.h"
#include "support/engine_test.h"

using namespace engine;

namespace {

class NodeTest : public testing_support::EngineTest {};

// Compares each coordinate within 0.001, because sines and cosines in float make a 90 degree turn
// land near whole numbers, not exactly on them.
void expectNear(Vec2 actual, Vec2 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

// The expected point is position + rotate(scale * (local - anchor * size)). For the scaled far
// corner the anchor is (50, 25); the offset (50, 25) becomes (100, 75) under scale 2 x 3, and the
// position brings it to (300, 375). At 90 degrees the offset (50, 0) turns into (0, -50), so the
// point lands at (200, 250).
TEST_F(NodeTest, TransformPlacesTheAnchorAtThePositionAndTurnsClockwise) {
  struct Case {
    const char* what;
    Vec2 anchor;
    float rotation, scaleX, scaleY;
    Vec2 local;     // a point in the node's content space
    Vec2 expected;  // where it lands in the parent
  };
  // Node: 100 x 50 content, at (200, 300).
  const Case cases[] = {
      {"anchor bottom-left, corner at position", {0, 0}, 0, 1, 1, {0, 0}, {200, 300}},
      {"centred anchor", {0.5f, 0.5f}, 0, 1, 1, {50, 25}, {200, 300}},
      {"centred anchor, far corner", {0.5f, 0.5f}, 0, 1, 1, {100, 50}, {250, 325}},
      {"scale pivots at the anchor", {0.5f, 0.5f}, 0, 2, 3, {100, 50}, {300, 375}},
      {"90 degrees clockwise: right goes down", {0.5f, 0.5f}, 90, 1, 1, {100, 25}, {200, 250}},
      {"90 degrees clockwise: up goes right", {0.5f, 0.5f}, 90, 1, 1, {50, 50}, {225, 300}},
      {"mirroring by a negative scale", {0.5f, 0.5f}, 0, -1, 1, {100, 25}, {150, 300}},
      {"anchor outside 0..1", {2, 0}, 0, 1, 1, {200, 0}, {200, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Node* node = Node::create();
    node->setContentSize({100, 50});
    node->setPosition(200, 300);
    node->setAnchorPoint(c.anchor);
    node->setRotation(c.rotation);
    node->setScale(c.scaleX, c.scaleY);
    expectNear(transformPoint(node->getNodeToParentTransform(), c.local), c.expected);
  }
}

// A layer starts with a centred anchor, yet its corner lands at the position: (0, 0) maps to (10,
// 20). Once the flag is cleared, half the size is taken off: 10 - 200 = -190 and 20 - 100 = -80.
TEST_F(NodeTest, LayersIgnoreTheAnchorForPositioningUnlessTold) {
  Layer* layer = Layer::create();
  layer->setContentSize({400, 200});
  layer->setPosition(10, 20);
  EXPECT_EQ(layer->getAnchorPoint(), Vec2(0.5f, 0.5f));
  expectNear(transformPoint(layer->getNodeToParentTransform(), {0, 0}), {10, 20});
  layer->setIgnoreAnchorPointForPosition(false);
  expectNear(transformPoint(layer->getNodeToParentTransform(), {0, 0}), {-190, -80});
}

// Both nodes are rotated and outer is scaled as well, so composing or inverting the two transforms
// in the wrong order would show in the round trip.
TEST_F(NodeTest, WorldConversionsRoundTripThroughNestedTransforms) {
  Node* outer = Node::create();
  outer->retain();
  outer->setPosition(100, 100);
  outer->setRotation(30);
  outer->setScale(2);
  Node* inner = Node::create();
  inner->setContentSize({10, 10});
  inner->setAnchorPoint({0.5f, 0.5f});
  inner->setPosition(20, -5);
  inner->setRotation(-75);
  outer->addChild(inner);
  const Vec2 world = inner->convertToWorldSpace({3, 7});
  expectNear(inner->convertToNodeSpace(world), {3, 7});
  // The anchor-relative forms agree with the plain ones shifted by the anchor.
  expectNear(inner->convertToWorldSpaceAR({0, 0}), inner->convertToWorldSpace({5, 5}));
  expectNear(inner->convertToNodeSpaceAR(world), Vec2(3, 7) - Vec2(5, 5));
  // The inner anchor sits at its position in outer's space.
  expectNear(outer->convertToWorldSpace({20, -5}), inner->convertToWorldSpaceAR({0, 0}));
  outer->release();
}

// Turned by 90 degrees, the 100 x 50 box becomes 50 x 100 around the same centre, as the anchor is
// the middle. Under scale -2 the width is 200 and the left edge is 200 - 100 = 100.
TEST_F(NodeTest, BoundingBoxIsTheTransformedContentInTheParent) {
  Node* node = Node::create();
  node->setContentSize({100, 50});
  node->setAnchorPoint({0.5f, 0.5f});
  node->setPosition(200, 100);
  Rect box = node->getBoundingBox();
  EXPECT_FLOAT_EQ(box.getMinX(), 150);
  EXPECT_FLOAT_EQ(box.getMaxY(), 125);
  node->setRotation(90);
  box = node->getBoundingBox();
  EXPECT_NEAR(box.size.width, 50, 1e-3);
  EXPECT_NEAR(box.size.height, 100, 1e-3);
  EXPECT_NEAR(box.getMidX(), 200, 1e-3);
  node->setRotation(0);
  node->setScale(-2, 1);  // mirrored boxes stay positive
  box = node->getBoundingBox();
  EXPECT_NEAR(box.size.width, 200, 1e-3);
  EXPECT_NEAR(box.getMinX(), 100, 1e-3);
}

// The adds interleave the z values, so arrival alone would not give the expected list: b and e
// (-1), the parent itself, a and d (0), then c and f (2).
TEST_F(NodeTest, ChildrenSortByZThenArrivalAndNegativeZDrawsBeforeTheParent) {
  Node* parent = Node::create();
  parent->retain();
  parent->setName("parent");
  const std::vector<std::pair<std::string, int>> adds = {{"a", 0}, {"b", -1}, {"c", 2},
                                                         {"d", 0}, {"e", -1}, {"f", 2}};
  for (auto& [name, z] : adds) {
    Node* child = Node::create();
    parent->addChild(child, z, name);
  }
  std::vector<std::string> order;
  parent->walkInDrawOrder([&](Node* n) { order.push_back(n->getName()); });
  EXPECT_EQ(order, (std::vector<std::string>{"b", "e", "parent", "a", "d", "c", "f"}));

  // Re-setting the same z moves a child behind its equals (it arrives anew).
  parent->getChildByName("a")->setLocalZOrder(0);
  order.clear();
  parent->walkInDrawOrder([&](Node* n) { order.push_back(n->getName()); });
  EXPECT_EQ(order, (std::vector<std::string>{"b", "e", "parent", "d", "a", "c", "f"}));
  parent->release();
}

TEST_F(NodeTest, TagAndNameLookupAndRemoval) {
  Node* parent = Node::create();
  parent->retain();
  Node* tagged = Node::create();
  parent->addChild(tagged, 0, 7);
  parent->addChild(Node::create(), 0, std::string("Part"));
  EXPECT_EQ(parent->getChildByTag(7), tagged);
  EXPECT_EQ(parent->getChildByTag(8), nullptr);
  ASSERT_NE(parent->getChildByName("Part"), nullptr);
  // Names are matched with case: "part" does not find "Part".
  EXPECT_EQ(parent->getChildByName("part"), nullptr);
  parent->removeChildByTag(7);
  EXPECT_EQ(parent->getChildByTag(7), nullptr);
  EXPECT_EQ(parent->getChildrenCount(), 1u);
  // A node already attached is not attached twice.
  Node* other = Node::create();
  other->retain();
  Node* child = parent->getChildByName("Part");
  other->addChild(child);
  EXPECT_EQ(child->getParent(), parent);
  EXPECT_EQ(other->getChildrenCount(), 0u);
  other->release();
  parent->release();
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhereEnabled) {
  Node* parent = Node::create();
  parent->retain();
  Node* child = Node::create();
  Node* grandchild = Node::create();
  parent->addChild(child);
  child->addChild(grandchild);
  child->setOpacity(128);
  parent->setOpacity(128);
  EXPECT_EQ(child->getDisplayedOpacity(), 128);  // no cascade yet

  parent->setCascadeOpacityEnabled(true);
  // The child's own 128 is scaled by the parent's 128: 128 * 128 / 255 is about 64.25, shown as
  // 64.
  EXPECT_EQ(child->getDisplayedOpacity(), 64);
  EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);  // child does not cascade
  child->setCascadeOpacityEnabled(true);
  EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
  parent->setOpacity(255);
  EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);

  // A child added later takes the cascaded value at once.
  Node* late = Node::create();
  child->addChild(late);
  EXPECT_EQ(late->getDisplayedOpacity(), 128);

  parent->setCascadeColorEnabled(true);
  parent->setColor({255, 0, 128});
  EXPECT_EQ(child->getDisplayedColor(), (Color3B{255, 0, 128}));
  parent->setCascadeColorEnabled(false);
  // Switching the cascade off must also undo the colour already passed down, not merely stop later
  // changes.
  EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
  parent->release();
}

// A child enters before its parent's callback runs, and a second attach repeats both. The child
// has no exit callback, so leaving logs a single "exit".
TEST_F(NodeTest, EnterAndExitFollowTheStageAndRunAgainOnReentry) {
  Scene* scene = runScene();
  std::vector<std::string> log;
  Node* node = Node::create();
  node->retain();
  Node* child = Node::create();
  node->addChild(child);
  node->setOnEnterCallback([&] { log.push_back("enter"); });
  node->setOnExitCallback([&] { log.push_back("exit"); });
  child->setOnEnterCallback([&] { log.push_back("child enter"); });
  scene->addChild(node);
  EXPECT_TRUE(node->isRunning());
  EXPECT_TRUE(child->isRunning());
  // Detaching without cleanup stops the nodes but leaves their callbacks set, and the reference
  // taken above keeps the node for the second attach.
  node->removeFromParentAndCleanup(false);
  EXPECT_FALSE(child->isRunning());
  scene->addChild(node);
  EXPECT_EQ(log,
            (std::vector<std::string>{"child enter", "enter", "exit", "child enter", "enter"}));
  // The callbacks point at this test's log: leave the stage before it goes away.
  node->removeFromParent();
  node->release();
}

// The mask goes to the children present at the call; the one added later keeps its own mask of 1.
TEST_F(NodeTest, CameraMaskAppliesToWhatTheNodeHoldsAtThatMoment) {
  Node* parent = Node::create();
  parent->retain();
  Node* before = Node::create();
  parent->addChild(before);
  parent->setCameraMask(4);
  Node* after = Node::create();
  parent->addChild(after);
  EXPECT_EQ(before->getCameraMask(), 4);
  EXPECT_EQ(after->getCameraMask(), 1);
  parent->release();
}

TEST_F(NodeTest, LayerColorTakesColourOpacityAndSize) {
  LayerColor* layer = LayerColor::create({10, 20, 30, 40}, 300, 200);
  EXPECT_EQ(layer->getColor(), (Color3B{10, 20, 30}));
  EXPECT_EQ(layer->getOpacity(), 40);
  EXPECT_EQ(layer->getContentSize(), Size(300, 200));
  layer->changeWidth(50);
  EXPECT_EQ(layer->getContentSize(), Size(50, 200));
  // Without a width and height the layer takes 1480 x 720 under this fixture.
  EXPECT_EQ(LayerColor::create({0, 0, 0, 255})->getContentSize(), Size(1480, 720));
}

}  // namespace
