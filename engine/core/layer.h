// A full-window container node; game screens are layers inside scenes.
#pragma once

#include "engine/core/node.h"

namespace engine {

class Layer : public Node {
 public:
  static Layer* create();
  bool init() override;

 protected:
  Layer() = default;
};

}  // namespace engine
