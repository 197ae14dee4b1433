// The root of a screen: a node the size of the window that the director runs.
#pragma once

#include "engine/core/node.h"

namespace engine {

class Scene : public Node {
 public:
  static Scene* create();
  bool init() override;

 protected:
  Scene() = default;
};

}  // namespace engine
