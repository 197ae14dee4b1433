/*
 * Keeps a tree of nodes with their place, colour, timers and actions. A parent holds its children
 * by retain and release, while the parent pointer is a plain back link. Changes of transform or
 * child order only mark a cached result stale, and it is rebuilt when next needed; colour and
 * opacity are pushed down the tree at once. Timers, actions and listeners live in the director's
 * services under the node's address, and follow its running state through pause and resume.
 */
#include "engine/core/node.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/actions/action_manager.h"
#include "engine/core/director.h"
#include "engine/core/renderer.h"
#include "engine/core/scene.h"
#include "engine/core/scheduler.h"
#include "engine/input/event_dispatcher.h"

namespace engine {

namespace {
// Shared by every node so that siblings with equal z keep the order they were added in.
uint64_t nextOrderOfArrival = 1;
}  // namespace

Node* Node::create() {
  return autoreleaseIf(new Node(), true);
}

Node::Node() = default;

// Gives up the reference insertChild took on each child. A child held elsewhere lives on, so its
// parent link is cleared first. The services know this node by its address and must forget it
// before the memory goes.
Node::~Node() {
  for (Node* child : children) {
    child->parent = nullptr;
    child->release();
  }
  if (Director* director = Director::peekInstance()) {
    director->getActionManager().removeAllActionsFromTarget(this);
    director->getScheduler().unscheduleAllForTarget(this);
    director->getEventDispatcher().removeEventListenersForTarget(this);
  }
}

void Node::setPosition(const Vec2& p) {
  position = p;
  markTransformDirty();
}

void Node::setPositionZ(float z) {
  positionZ = z;
  markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
  anchorPoint = anchor;
  markTransformDirty();
}

Vec2 Node::getAnchorPointInPoints() const {
  return {anchorPoint.x * contentSize.width, anchorPoint.y * contentSize.height};
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
  ignoreAnchorPointForPosition = ignore;
  markTransformDirty();
}

void Node::setContentSize(const Size& size) {
  contentSize = size;
  markTransformDirty();
}

void Node::setScale(float s) {
  // The one-argument form scales depth too, while the two-argument form leaves scaleZ as it was.
  scaleX = scaleY = scaleZ = s;
  markTransformDirty();
}

void Node::setScale(float sx, float sy) {
  scaleX = sx;
  scaleY = sy;
  markTransformDirty();
}

void Node::setScaleX(float sx) {
  scaleX = sx;
  markTransformDirty();
}

void Node::setScaleY(float sy) {
  scaleY = sy;
  markTransformDirty();
}

void Node::setScaleZ(float sz) {
  scaleZ = sz;
  markTransformDirty();
}

void Node::setRotation(float degrees) {
  rotation = degrees;
  markTransformDirty();
}

void Node::setRotation3D(const Vec3& degrees) {
  rotationX = degrees.x;
  rotationY = degrees.y;
  // The turn about z shares its field with setRotation, so either call overwrites the other's
  // value.
  rotation = degrees.z;
  markTransformDirty();
}

void Node::setLocalZOrder(int z) {
  // Under a parent the change must go through reorderChild, which marks the parent's list for
  // sorting; setting the field alone would leave the drawing order stale.
  if (parent) {
    parent->reorderChild(this, z);
  } else {
    localZOrder = z;
  }
}

// ---- children ----

void Node::addChild(Node* child) {
  addChild(child, child ? child->localZOrder : 0);
}

void Node::addChild(Node* child, int localZ) {
  // A node that already has a parent is ignored, not moved: it must be removed from the old one
  // first, or it would stand in two child lists.
  if (!child || child->parent) return;
  insertChild(child, localZ);
}

void Node::addChild(Node* child, int localZ, int childTag) {
  if (!child || child->parent) return;
  child->tag = childTag;
  insertChild(child, localZ);
}

void Node::addChild(Node* child, int localZ, const std::string& childName) {
  if (!child || child->parent) return;
  child->name = childName;
  insertChild(child, localZ);
}

void Node::insertChild(Node* child, int localZ) {
  // The reference that keeps the child alive while it is in the list; detachChild or the
  // destructor gives it back.
  child->retain();
  child->localZOrder = localZ;
  child->orderOfArrival = nextOrderOfArrival++;
  child->parent = this;
  children.push_back(child);
  childrenOrderDirty = true;
  // A parent that does not cascade passes on white and 255, the values that leave the child's own
  // colour and opacity unchanged.
  child->updateDisplayedColor(cascadeColorEnabled ? displayedColor : Color3B::WHITE);
  child->updateDisplayedOpacity(cascadeOpacityEnabled ? displayedOpacity : 255);
  // Entering comes last, so the child's hooks find its parent, order and displayed colour already
  // set.
  if (running) child->onEnter();
}

void Node::detachChild(Node* child, size_t index, bool cleanup) {
  // The child exits and is cleaned up while it is still linked to its parent. The release comes
  // last because it may destroy the child.
  if (running) child->onExit();
  if (cleanup) child->cleanup();
  child->parent = nullptr;
  children.erase(children.begin() + static_cast<std::ptrdiff_t>(index));
  child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
  // A null pointer or a node that is not a direct child is not found, and nothing happens. Without
  // cleanup, the child's timers and actions stay registered but paused by onExit, and go on when
  // it is added again.
  auto it = std::find(children.begin(), children.end(), child);
  if (it == children.end()) return;
  detachChild(child, static_cast<size_t>(it - children.begin()), cleanup);
}

void Node::removeChildByTag(int childTag, bool cleanup) {
  if (Node* child = getChildByTag(childTag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& childName, bool cleanup) {
  if (Node* child = getChildByName(childName)) removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
  // Detach from the back so that exit hooks that inspect siblings see a consistent list.
  while (!children.empty())
    detachChild(children.back(), children.size() - 1, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
  if (parent) parent->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int localZ) {
  if (!child || child->parent != this) return;
  child->localZOrder = localZ;
  // The new arrival number puts the child behind siblings of equal z, even when its z has not
  // changed.
  child->orderOfArrival = nextOrderOfArrival++;
  childrenOrderDirty = true;
}

void Node::sortAllChildren() {
  // Sorting waits until the tree is drawn or walked, so many additions cost one sort. Children
  // with z and arrival (0, 5), (0, 3) and (-1, 9) end up as (-1, 9), (0, 3), (0, 5).
  if (!childrenOrderDirty) return;
  std::stable_sort(children.begin(), children.end(), [](const Node* a, const Node* b) {
    if (a->localZOrder != b->localZOrder) return a->localZOrder < b->localZOrder;
    return a->orderOfArrival < b->orderOfArrival;
  });
  childrenOrderDirty = false;
}

Node* Node::getChildByTag(int childTag) const {
  // Looks at direct children only and returns the first match in the list's present order, which a
  // later sort may change when tags repeat.
  for (Node* child : children)
    if (child->tag == childTag) return child;
  return nullptr;
}

Node* Node::getChildByName(const std::string& childName) const {
  for (Node* child : children)
    if (child->name == childName) return child;
  return nullptr;
}

Scene* Node::getScene() const {
  // Climbs to the root of the tree. The result is null if that root is not a Scene, as in a branch
  // not yet added to one.
  const Node* node = this;
  while (node->parent)
    node = node->parent;
  return dynamic_cast<Scene*>(const_cast<Node*>(node));
}

// ---- colour and opacity ----

void Node::setColor(const Color3B& c) {
  color = c;
  updateDisplayedColor(parent && parent->cascadeColorEnabled ? parent->displayedColor
                                                             : Color3B::WHITE);
}

void Node::setOpacity(uint8_t o) {
  opacity = o;
  updateDisplayedOpacity(parent && parent->cascadeOpacityEnabled ? parent->displayedOpacity : 255);
}

void Node::setCascadeColorEnabled(bool enabled) {
  if (cascadeColorEnabled == enabled) return;
  cascadeColorEnabled = enabled;
  // Switching on recomputes this node, and that pass goes on into the children. Switching off
  // stops the pass at this node, so the children must be reset to white here.
  if (enabled) {
    updateDisplayedColor(parent && parent->cascadeColorEnabled ? parent->displayedColor
                                                               : Color3B::WHITE);
  } else {
    for (Node* child : children)
      child->updateDisplayedColor(Color3B::WHITE);
  }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
  if (cascadeOpacityEnabled == enabled) return;
  cascadeOpacityEnabled = enabled;
  if (enabled) {
    updateDisplayedOpacity(parent && parent->cascadeOpacityEnabled ? parent->displayedOpacity
                                                                   : 255);
  } else {
    for (Node* child : children)
      child->updateDisplayedOpacity(255);
  }
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
  // The products are computed as int, so they cannot overflow a byte before the division, which
  // rounds down: 128 under 128 gives 16384 / 255 = 64.
  displayedColor = {static_cast<uint8_t>(color.r * parentColor.r / 255),
                    static_cast<uint8_t>(color.g * parentColor.g / 255),
                    static_cast<uint8_t>(color.b * parentColor.b / 255)};
  updateColor();
  if (cascadeColorEnabled)
    for (Node* child : children)
      child->updateDisplayedColor(displayedColor);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
  displayedOpacity = static_cast<uint8_t>(opacity * parentOpacity / 255);
  updateColor();
  // Each level multiplies into the value handed to the next: an opacity of 128 under a parent
  // shown at 128 displays as 64, and its own children start from 64.
  if (cascadeOpacityEnabled)
    for (Node* child : children)
      child->updateDisplayedOpacity(displayedOpacity);
}

// ---- transforms ----

const Mat4& Node::getNodeToParentTransform() const {
  if (!transformDirty) return nodeToParent;
  const Vec2 anchorInPoints = getAnchorPointInPoints();
  Vec2 origin = position;
  // Position then means the unturned lower left corner. For a 100 by 50 node anchored at its
  // centre, the origin moves by (50, 25), and the last translation below takes the same amount off
  // again.
  if (ignoreAnchorPointForPosition) origin += anchorInPoints;
  Mat4 m = glm::translate(Mat4(1.0f), Vec3(origin.x, origin.y, positionZ));
  // Clockwise on screen is a negative turn about z in a y-up space.
  if (rotation != 0) m = glm::rotate(m, glm::radians(-rotation), Vec3(0, 0, 1));
  if (rotationY != 0) m = glm::rotate(m, glm::radians(rotationY), Vec3(0, 1, 0));
  if (rotationX != 0) m = glm::rotate(m, glm::radians(rotationX), Vec3(1, 0, 0));
  // A point passes through these steps from last to first: anchor to zero, scale, turns about x, y
  // and z, then position. With position (100, 100), size 40 by 20, a centred anchor and scale 2,
  // the corner (0, 0) goes to (-20, -10), (-40, -20) and then (60, 80).
  m = glm::scale(m, Vec3(scaleX, scaleY, scaleZ));
  m = glm::translate(m, Vec3(-anchorInPoints.x, -anchorInPoints.y, 0));
  nodeToParent = m;
  transformDirty = false;
  return nodeToParent;
}

Mat4 Node::getParentToNodeTransform() const {
  return glm::inverse(getNodeToParentTransform());
}

Mat4 Node::getNodeToWorldTransform() const {
  // Only local matrices are cached. The product is rebuilt from all ancestors on each call, so
  // moving a parent need not mark its children dirty.
  Mat4 m = getNodeToParentTransform();
  for (const Node* p = parent; p; p = p->parent)
    m = p->getNodeToParentTransform() * m;
  return m;
}

Mat4 Node::getWorldToNodeTransform() const {
  return glm::inverse(getNodeToWorldTransform());
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
  return transformPoint(getWorldToNodeTransform(), worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
  return transformPoint(getNodeToWorldTransform(), nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
  // Measures from the anchor point instead of the lower left corner: in a 100 by 50 node anchored
  // at its centre, (60, 30) becomes (10, 5).
  return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
  return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Rect Node::getBoundingBox() const {
  // The box is in the parent's coordinates and covers this node's content size only, not its
  // children.
  return transformRect(getNodeToParentTransform(),
                       Rect(0, 0, contentSize.width, contentSize.height));
}

// ---- life on the stage ----

void Node::onEnter() {
  // Set before the children are visited, so that a child added by a hook during the loop is
  // entered by insertChild.
  running = true;
  resume();
  // A snapshot: an enter hook may add or remove siblings.
  std::vector<Node*> snapshot = children;
  // Retaining the whole snapshot first keeps every pointer usable even if a hook removes a sibling
  // that is still to come.
  for (Node* child : snapshot)
    child->retain();
  for (Node* child : snapshot) {
    // Skips a child that a hook has taken away or that has entered already, so none is entered
    // twice.
    if (child->parent == this && !child->running) child->onEnter();
    child->release();
  }
  if (onEnterCallback) onEnterCallback();
}

void Node::onExit() {
  // Mirrors onEnter: this callback runs before the children exit, while the enter callback runs
  // after they have entered, so both see running children.
  if (onExitCallback) onExitCallback();
  pause();
  running = false;
  std::vector<Node*> snapshot = children;
  for (Node* child : snapshot)
    child->retain();
  for (Node* child : snapshot) {
    // running is already false here, so detachChild would not exit a child that a hook removes
    // now; the snapshot still reaches it.
    if (child->running) child->onExit();
    child->release();
  }
}

void Node::cleanup() {
  // Removes actions and timers for good through the whole subtree, whereas onExit only pauses
  // them. Event listeners are left to the destructor.
  stopAllActions();
  unscheduleAllCallbacks();
  for (Node* child : children)
    child->cleanup();
}

// ---- actions ----

Action* Node::runAction(Action* action) {
  if (!action) return nullptr;
  // An action given to a node that is off stage is added paused and starts when onEnter resumes
  // the node.
  Director::getInstance()->getActionManager().addAction(action, this, !running);
  return action;
}

void Node::stopAllActions() {
  Director::getInstance()->getActionManager().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
  Director::getInstance()->getActionManager().removeAction(action);
}

void Node::stopActionByTag(int actionTag) {
  Director::getInstance()->getActionManager().removeActionByTag(actionTag, this);
}

void Node::stopAllActionsByTag(int actionTag) {
  Director::getInstance()->getActionManager().removeAllActionsByTag(actionTag, this);
}

Action* Node::getActionByTag(int actionTag) const {
  return Director::getInstance()->getActionManager().getActionByTag(actionTag, this);
}

size_t Node::getNumberOfRunningActions() const {
  return Director::getInstance()->getActionManager().getNumberOfRunningActionsInTarget(this);
}

// ---- timers ----

void Node::scheduleUpdateWithPriority(int priority) {
  // The callback holds a bare this, so it must be unscheduled before the node dies; the destructor
  // sees to that.
  Director::getInstance()->getScheduler().scheduleUpdate(this, priority, !running,
                                                         [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() {
  Director::getInstance()->getScheduler().unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> callback, const std::string& key) {
  schedule(std::move(callback), 0.0f, REPEAT_FOREVER, 0.0f, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
  schedule(std::move(callback), interval, REPEAT_FOREVER, 0.0f, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, unsigned repeat,
                    float delay, const std::string& key) {
  // The other schedule forms and scheduleOnce end here, so the rule that timers of a node off
  // stage start paused is kept in one place.
  Director::getInstance()->getScheduler().schedule(std::move(callback), this, interval, repeat,
                                                   delay, !running, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
  schedule(std::move(callback), 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
  Director::getInstance()->getScheduler().unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
  return Director::getInstance()->getScheduler().isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
  Director::getInstance()->getScheduler().unscheduleAllForTarget(this);
}

void Node::pause() {
  // Affects this node alone. A subtree stops on exit because onExit calls pause on each running
  // child in turn.
  Director* director = Director::getInstance();
  director->getScheduler().pauseTarget(this);
  director->getActionManager().pauseTarget(this);
  director->getEventDispatcher().pauseEventListenersForTarget(this);
}

void Node::resume() {
  Director* director = Director::getInstance();
  director->getScheduler().resumeTarget(this);
  director->getActionManager().resumeTarget(this);
  director->getEventDispatcher().resumeEventListenersForTarget(this);
}

void Node::setCameraMask(unsigned short mask, bool applyChildren) {
  // The mask reaches only the children present now; insertChild does not pass it to those added
  // later.
  cameraMask = mask;
  if (applyChildren)
    for (Node* child : children)
      child->setCameraMask(mask, true);
}

// ---- drawing ----

void Node::visit(Renderer& renderer, const Mat4& parentTransform, bool parentDirty) {
  // An invisible node hides its whole subtree, since its children are drawn only from here.
  if (!visible) return;
  (void)parentDirty;
  const Mat4 world = parentTransform * getNodeToParentTransform();
  // Both loops rely on a sorted list and share i: children with z -2, 0 and 3 are drawn as -2,
  // this node, 0, 3.
  sortAllChildren();
  size_t i = 0;
  // Children with a negative z are drawn before their parent, the others after.
  for (; i < children.size() && children[i]->localZOrder < 0; ++i)
    children[i]->visit(renderer, world, false);
  draw(renderer, world);
  for (; i < children.size(); ++i)
    children[i]->visit(renderer, world, false);
}

void Node::walkInDrawOrder(const std::function<void(Node*)>& fn) {
  // Gives the same order as visit but does not check visible, so fn also receives hidden nodes and
  // must filter them itself if that matters.
  sortAllChildren();
  size_t i = 0;
  for (; i < children.size() && children[i]->localZOrder < 0; ++i)
    children[i]->walkInDrawOrder(fn);
  fn(this);
  for (; i < children.size(); ++i)
    children[i]->walkInDrawOrder(fn);
}

}  // namespace engine
