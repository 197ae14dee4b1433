// TargetedAction: runs an action on another node than the one it is run on, for example a
// fade of one layer inside a sequence run by its parent. The other node is retained.
#pragma once

#include "engine/actions/action.h"
#include "engine/core/node.h"
#include "engine/core/ref_ptr.h"

namespace engine {

class TargetedAction : public ActionInterval {
 public:
  // A null node or action gives null with a diagnostic on stderr.
  static TargetedAction* create(Node* target, FiniteTimeAction* action);
  TargetedAction* clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void advanceTo(double seconds) override;
  void update(float t) override;
  Node* getForcedTarget() const { return forcedTarget.get(); }

 private:
  TargetedAction() = default;

  RefPtr<Node> forcedTarget;
  RefPtr<FiniteTimeAction> inner;
  bool innerRunning = false;
};

}  // namespace engine
