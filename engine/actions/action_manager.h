// Runs the actions of every node, one list per target, in the order they were added.
// A target is retained while it has actions, so a running animation keeps its node alive
// until the node is cleaned up (removed from its parent with cleanup) or the action ends.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
 public:
  ActionManager();
  ~ActionManager();

  void addAction(Action* action, Node* target, bool paused);
  void removeAllActions();
  void removeAllActionsFromTarget(const Node* target);
  void removeAction(Action* action);
  void removeActionByTag(int tag, const Node* target);
  void removeAllActionsByTag(int tag, const Node* target);
  Action* getActionByTag(int tag, const Node* target) const;
  size_t getNumberOfRunningActionsInTarget(const Node* target) const;
  size_t getNumberOfRunningActions() const;

  void pauseTarget(const Node* target);
  void resumeTarget(const Node* target);

  void update(float dt);

 private:
  struct Element {
    Node* target = nullptr;
    // A removed action leaves a null slot while an update runs; compact() drops them.
    std::vector<Action*> actions;
    // Added while an update runs: stepped from the next frame on.
    std::vector<Action*> pending;
    bool paused = false;
  };
  Element* find(const Node* target) const;
  void removeSlot(Element& element, std::vector<Action*>& list, size_t index);
  void compact();

  // Targets in the order their first action arrived; lookups go through the index.
  std::vector<Element*> order;
  std::unordered_map<const Node*, Element*> byTarget;
  bool updating = false;
};

}  // namespace engine
