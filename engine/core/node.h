// Node: the element of the scene graph. Holds the 2D transform (position of the anchor in
// the parent, anchor, content size, scale, clockwise rotation), visibility, ordering, names
// and tags, colour and opacity with optional cascading, and the bridges to the scheduler,
// the action manager and the event dispatcher. Drawing is left to subclasses.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class Action;
class Renderer;
class Scene;

class Node : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;
  // Timers of a node get this as "repeat forever".
  static constexpr unsigned REPEAT_FOREVER = 0xFFFFFFFEu;

  static Node* create();
  ~Node() override;
  virtual bool init() { return true; }

  // Position of the anchor point in the parent's space.
  virtual void setPosition(const Vec2& p);
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  const Vec2& getPosition() const { return position; }
  void setPositionX(float x) { setPosition(Vec2(x, position.y)); }
  float getPositionX() const { return position.x; }
  void setPositionY(float y) { setPosition(Vec2(position.x, y)); }
  float getPositionY() const { return position.y; }
  void setPositionZ(float z);
  float getPositionZ() const { return positionZ; }

  virtual void setAnchorPoint(const Vec2& anchor);
  const Vec2& getAnchorPoint() const { return anchorPoint; }
  Vec2 getAnchorPointInPoints() const;

  // Layers and scenes put their origin, not their anchor, at the position.
  void setIgnoreAnchorPointForPosition(bool ignore);
  bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition; }

  virtual void setContentSize(const Size& size);
  const Size& getContentSize() const { return contentSize; }

  virtual void setScale(float s);
  void setScale(float sx, float sy);
  virtual void setScaleX(float sx);
  virtual void setScaleY(float sy);
  void setScaleZ(float sz);
  // The uniform scale; with unequal axes the x scale.
  float getScale() const { return scaleX; }
  float getScaleX() const { return scaleX; }
  float getScaleY() const { return scaleY; }
  float getScaleZ() const { return scaleZ; }

  // Degrees; a positive angle turns clockwise on screen. Virtual so that a node can keep what it
  // carries still on screen while it turns.
  virtual void setRotation(float degrees);
  float getRotation() const { return rotation; }
  // Turns about the x and y axes for 3D models, in degrees (z is the 2D rotation).
  void setRotation3D(const Vec3& degrees);
  Vec3 getRotation3D() const { return {rotationX, rotationY, rotation}; }

  virtual void setVisible(bool v) { visible = v; }
  bool isVisible() const { return visible; }

  // Order among siblings; equal values keep the order of insertion.
  virtual void setLocalZOrder(int z);
  int getLocalZOrder() const { return localZOrder; }
  // Order across the whole frame: drawn after everything with a lower value. Virtual, so a node
  // made of child layers can hand it on to them.
  virtual void setGlobalZOrder(float z) { globalZOrder = z; }
  float getGlobalZOrder() const { return globalZOrder; }
  uint64_t getOrderOfArrival() const { return orderOfArrival; }

  void setTag(int t) { tag = t; }
  int getTag() const { return tag; }
  void setName(const std::string& n) { name = n; }
  const std::string& getName() const { return name; }

  // Children. addChild retains the child; removing it releases it, and with cleanup also
  // stops its actions and timers.
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int localZ);
  virtual void addChild(Node* child, int localZ, int tag);
  virtual void addChild(Node* child, int localZ, const std::string& name);
  virtual void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  void removeChildByName(const std::string& name, bool cleanup = true);
  virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
  virtual void removeAllChildrenWithCleanup(bool cleanup);
  void removeFromParent() { removeFromParentAndCleanup(true); }
  virtual void removeFromParentAndCleanup(bool cleanup);
  virtual void reorderChild(Node* child, int localZ);
  // Children sorted by local z then arrival; called before drawing and dispatching.
  void sortAllChildren();
  Node* getChildByTag(int tag) const;
  Node* getChildByName(const std::string& name) const;
  template <class T>
  T getChildByName(const std::string& name) const {
    return static_cast<T>(getChildByName(name));
  }
  const std::vector<Node*>& getChildren() const { return children; }
  size_t getChildrenCount() const { return children.size(); }
  Node* getParent() const { return parent; }
  // The scene this node is in, or null.
  Scene* getScene() const;

  // Colour tint and opacity. The displayed values include the parent's when the parent cascades.
  virtual void setColor(const Color3B& c);
  const Color3B& getColor() const { return color; }
  const Color3B& getDisplayedColor() const { return displayedColor; }
  virtual void setOpacity(uint8_t o);
  uint8_t getOpacity() const { return opacity; }
  uint8_t getDisplayedOpacity() const { return displayedOpacity; }
  void setCascadeColorEnabled(bool enabled);
  bool isCascadeColorEnabled() const { return cascadeColorEnabled; }
  void setCascadeOpacityEnabled(bool enabled);
  bool isCascadeOpacityEnabled() const { return cascadeOpacityEnabled; }
  virtual void updateDisplayedColor(const Color3B& parentColor);
  virtual void updateDisplayedOpacity(uint8_t parentOpacity);

  // Transforms between this node's content space, its parent's space and the world.
  virtual const Mat4& getNodeToParentTransform() const;
  Mat4 getParentToNodeTransform() const;
  Mat4 getNodeToWorldTransform() const;
  Mat4 getWorldToNodeTransform() const;
  Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
  // Like the two above, relative to the anchor point.
  Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
  // The content rectangle in the parent's space (axis-aligned). Virtual, so a node whose picture
  // is a child's can answer with that child's box.
  virtual Rect getBoundingBox() const;

  // Life on the stage. onEnter runs every time the node enters a running scene (again).
  virtual void onEnter();
  virtual void onExit();
  // Stops actions and timers of this node and all its children.
  virtual void cleanup();
  bool isRunning() const { return running; }
  void setOnEnterCallback(std::function<void()> cb) { onEnterCallback = std::move(cb); }
  void setOnExitCallback(std::function<void()> cb) { onExitCallback = std::move(cb); }

  // Actions.
  Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  void stopAllActionsByTag(int tag);
  Action* getActionByTag(int tag) const;
  size_t getNumberOfRunningActions() const;

  // Timers. The key names a timer of this node; scheduling a key that is already scheduled
  // leaves the running timer as it is. repeat counts the calls after the first.
  void scheduleUpdate() { scheduleUpdateWithPriority(0); }
  void scheduleUpdateWithPriority(int priority);
  void unscheduleUpdate();
  virtual void update(float /*dt*/) {}
  void schedule(std::function<void(float)> callback, const std::string& key);
  void schedule(std::function<void(float)> callback, float interval, const std::string& key);
  void schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                const std::string& key);
  void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
  void unschedule(const std::string& key);
  bool isScheduled(const std::string& key) const;
  void unscheduleAllCallbacks();
  // Pauses or resumes this node's timers, actions and event listeners.
  void pause();
  void resume();

  // Which cameras draw this node (bit flags; the default camera is 1).
  void setCameraMask(unsigned short mask, bool applyChildren = true);
  unsigned short getCameraMask() const { return cameraMask; }

  // Drawing: visit walks the subtree in drawing order and calls draw with the world transform.
  virtual void visit(Renderer& renderer, const Mat4& parentTransform, bool parentDirty);
  virtual void draw(Renderer& /*renderer*/, const Mat4& /*transform*/) {}
  // Calls fn for this node and its descendants in drawing order (invisible ones included).
  void walkInDrawOrder(const std::function<void(Node*)>& fn);

 protected:
  Node();
  void markTransformDirty() { transformDirty = true; }
  // Hook for drawing nodes whose vertex colours depend on the displayed colour and opacity.
  virtual void updateColor() {}

 private:
  void insertChild(Node* child, int localZ);
  void detachChild(Node* child, size_t index, bool cleanup);

  Vec2 position{0, 0};
  float positionZ = 0;
  Vec2 anchorPoint{0, 0};
  Size contentSize;
  float scaleX = 1, scaleY = 1, scaleZ = 1;
  float rotation = 0;
  float rotationX = 0, rotationY = 0;
  bool ignoreAnchorPointForPosition = false;
  bool visible = true;
  int localZOrder = 0;
  float globalZOrder = 0;
  uint64_t orderOfArrival = 0;
  int tag = INVALID_TAG;
  std::string name;
  Node* parent = nullptr;
  std::vector<Node*> children;
  bool childrenOrderDirty = false;
  Color3B color;
  Color3B displayedColor;
  uint8_t opacity = 255;
  uint8_t displayedOpacity = 255;
  bool cascadeColorEnabled = false;
  bool cascadeOpacityEnabled = false;
  bool running = false;
  unsigned short cameraMask = 1;
  std::function<void()> onEnterCallback;
  std::function<void()> onExitCallback;
  mutable Mat4 nodeToParent{1.0f};
  mutable bool transformDirty = true;
};

}  // namespace engine
