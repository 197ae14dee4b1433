// DelayTime: an interval that changes nothing; it holds a sequence for its duration.
#pragma once

#include "engine/actions/action.h"

namespace engine {

class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(float duration);
  DelayTime* clone() const override;
  DelayTime* reverse() const { return clone(); }

 private:
  DelayTime() = default;
};

}  // namespace engine
