// Helpers shared by the input tests: a log of what listeners heard, nodes that cover an area,
// and touch listeners that hit-test the way game code does.
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener_touch_one_by_one.h"
#include "engine/input/touch.h"

namespace input_test {

// Words in order of arrival, compared as one space-separated string.
class Log {
 public:
  void add(const std::string& word) { words.push_back(word); }
  void clear() { words.clear(); }
  std::string str() const {
    std::string joined;
    for (const std::string& word : words)
      joined += (joined.empty() ? "" : " ") + word;
    return joined;
  }

 private:
  std::vector<std::string> words;
};

// What one set of touch listeners heard, per phase.
struct TouchLog {
  Log began, moved, ended, cancelled;
  void clear() {
    began.clear();
    moved.clear();
    ended.clear();
    cancelled.clear();
  }
};

// A plain node covering `area` of its parent, anchored at its bottom-left corner.
inline engine::Node* addArea(engine::Node* parent, const engine::Rect& area, int z = 0) {
  engine::Node* node = engine::Node::create();
  node->setContentSize(area.size);
  node->setPosition(area.origin);
  parent->addChild(node, z);
  return node;
}

// True when the touch falls inside the node's bounding box, tested in the parent's space.
inline bool hits(engine::Node* node, engine::Touch* touch) {
  const engine::Vec2 inParent = node->getParent()
                                    ? node->getParent()->convertToNodeSpace(touch->getLocation())
                                    : touch->getLocation();
  return node->getBoundingBox().containsPoint(inParent);
}

// A listener in the game's style: claims the touches that hit its node, logs every call
// under `name`.
inline engine::EventListenerTouchOneByOne* addTouchListener(engine::EventDispatcher& dispatcher,
                                                            engine::Node* node,
                                                            const std::string& name, bool swallow,
                                                            TouchLog& log) {
  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(swallow);
  listener->onTouchBegan = [node, name, &log](engine::Touch* touch, engine::Event*) {
    log.began.add(name);
    return hits(node, touch);
  };
  listener->onTouchMoved = [name, &log](engine::Touch*, engine::Event*) { log.moved.add(name); };
  listener->onTouchEnded = [name, &log](engine::Touch*, engine::Event*) { log.ended.add(name); };
  listener->onTouchCancelled = [name, &log](engine::Touch*, engine::Event*) {
    log.cancelled.add(name);
  };
  dispatcher.addEventListenerWithSceneGraphPriority(listener, node);
  return listener;
}

}  // namespace input_test
