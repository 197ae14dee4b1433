/*
 * Runs actions on nodes, with one Element per target that is reachable both through the byTarget
 * map and through order, which fixes the stepping sequence. An Element holds a reference to its
 * target, and each listed action is held by one too. While update() walks the lists nothing
 * shrinks: removals leave null slots, additions wait in pending, and compact() tidies up at the
 * end. Outside an update, removals erase at once and compact straight away. Only compact() deletes
 * Elements, so pointers to them stay valid throughout a walk.
 */
#include "engine/actions/action_manager.h"

#include <algorithm>

#include "engine/actions/action.h"
#include "engine/core/node.h"

namespace engine {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
  // Goes through the normal removal path, so actions are stopped and the references to them and
  // their targets are given back.
  removeAllActions();
}

ActionManager::Element* ActionManager::find(const Node* target) const {
  auto it = byTarget.find(target);
  return it == byTarget.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
  if (!action || !target) return;
  Element* element = find(target);
  if (!element) {
    element = new Element();
    element->target = target;
    // The paused argument counts only for a target's first action; later ones follow the state the
    // Element already has.
    element->paused = paused;
    target->retain();
    byTarget[target] = element;
    order.push_back(element);
  }
  // Retained and listed before it starts, so the manager already owns the action when
  // startWithTarget runs.
  action->retain();
  (updating ? element->pending : element->actions).push_back(action);
  action->startWithTarget(target);
}

// Takes the action off the list before stop(), so a call back into the manager from there no
// longer finds it. The release comes last because it may destroy the action.
void ActionManager::removeSlot(Element& /*element*/, std::vector<Action*>& list, size_t index) {
  Action* action = list[index];
  if (!action) return;
  if (updating) {
    list[index] = nullptr;
  } else {
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  }
  action->stop();
  action->release();
}

void ActionManager::removeAllActions() {
  // A copy, since outside an update each removal compacts and so replaces order.
  std::vector<Element*> all = order;
  for (Element* element : all)
    removeAllActionsFromTarget(element->target);
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
  Element* element = find(target);
  if (!element) return;
  // From the back: an erase (outside an update) leaves the lower indexes valid.
  for (auto* list : {&element->actions, &element->pending})
    for (size_t i = list->size(); i-- > 0;)
      removeSlot(*element, *list, i);
  if (!updating) compact();
}

void ActionManager::removeAction(Action* action) {
  if (!action) return;
  // The original target is the key because stop() clears only the current one. An action that was
  // never started has none, and nothing happens.
  Element* element = find(action->getOriginalTarget());
  if (!element) return;
  for (auto* list : {&element->actions, &element->pending}) {
    auto it = std::find(list->begin(), list->end(), action);
    if (it != list->end()) {
      removeSlot(*element, *list, static_cast<size_t>(it - list->begin()));
      break;
    }
  }
  if (!updating) compact();
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
  Element* element = find(target);
  if (!element) return;
  for (auto* list : {&element->actions, &element->pending})
    for (size_t i = 0; i < list->size(); ++i)
      if ((*list)[i] && (*list)[i]->getTag() == tag) {
        removeSlot(*element, *list, i);
        if (!updating) compact();
        return;
      }
}

void ActionManager::removeAllActionsByTag(int tag, const Node* target) {
  Element* element = find(target);
  if (!element) return;
  for (auto* list : {&element->actions, &element->pending})
    for (size_t i = list->size(); i-- > 0;)
      if ((*list)[i] && (*list)[i]->getTag() == tag) removeSlot(*element, *list, i);
  if (!updating) compact();
}

// The pointer is handed out without an extra reference; a caller that keeps it must retain it.
Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  Element* element = find(target);
  if (!element) return nullptr;
  for (auto* list : {&element->actions, &element->pending})
    for (Action* action : *list)
      if (action && action->getTag() == tag) return action;
  return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  Element* element = find(target);
  if (!element) return 0;
  size_t n = 0;
  for (auto* list : {&element->actions, &element->pending})
    n += static_cast<size_t>(
        std::count_if(list->begin(), list->end(), [](Action* a) { return a != nullptr; }));
  return n;
}

size_t ActionManager::getNumberOfRunningActions() const {
  size_t n = 0;
  for (Element* element : order)
    n += getNumberOfRunningActionsInTarget(element->target);
  return n;
}

void ActionManager::pauseTarget(const Node* target) {
  // An unknown target is ignored, and the pause isn't remembered for actions added later.
  if (Element* element = find(target)) element->paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
  if (Element* element = find(target)) element->paused = false;
}

void ActionManager::update(float dt) {
  updating = true;
  // A step may add an action for a new target, which grows order and would invalidate iterators
  // into it.
  std::vector<Element*> snapshot = order;
  for (Element* element : snapshot) {
    // Only the actions present when the frame began; indexes stay valid as removals leave
    // null slots and additions go to the pending list.
    for (size_t i = 0; i < element->actions.size(); ++i) {
      // Tested before every action, so one that pauses its own target also holds back those after
      // it in this frame.
      if (element->paused) break;
      Action* action = element->actions[i];
      if (!action) continue;
      // The step may remove this very action and drop the manager's reference; this one keeps it
      // alive until the checks below are done.
      action->retain();
      action->step(dt);
      if (element->actions[i] == action && action->isDone())
        removeSlot(*element, element->actions, i);
      action->release();
    }
  }
  updating = false;
  compact();
}

// Pending actions join behind the running ones: {a, null, b} with {c} pending becomes {a, b, c}.
// An Element left with no actions is dropped.
void ActionManager::compact() {
  std::vector<Element*> emptied;
  std::vector<Element*> kept;
  kept.reserve(order.size());
  for (Element* element : order) {
    std::erase(element->actions, nullptr);
    std::erase(element->pending, nullptr);
    element->actions.insert(element->actions.end(), element->pending.begin(),
                            element->pending.end());
    element->pending.clear();
    (element->actions.empty() ? emptied : kept).push_back(element);
  }
  if (emptied.empty()) return;
  // Both order and byTarget forget all the emptied Elements before the first release, so a node
  // destructor calling back can't find a deleted one.
  order.swap(kept);
  for (Element* element : emptied)
    byTarget.erase(element->target);
  for (Element* element : emptied) {
    Node* target = element->target;
    delete element;
    // Last: releasing may delete the node, whose destructor asks us to forget it.
    target->release();
  }
}

}  // namespace engine
