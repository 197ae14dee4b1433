// The fixture of the action tests: a running stage, a frame counter and a log of marks, so
// a test reads as "in frame n this happened".
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/actions/instant_actions.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "support/engine_test.h"

namespace actions_test {

// A mark and the frame in which it fired.
using Mark = std::pair<std::string, int>;
using Marks = std::vector<Mark>;

class ActionsTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    stage = runScene();
  }

  // A node on the running stage, so its actions are not paused.
  engine::Node* addNode() {
    engine::Node* node = engine::Node::create();
    stage->addChild(node);
    return node;
  }
  // Runs one frame. Frame 1 is the first step of actions run before it.
  void step() {
    ++frame;
    frames(1);
  }
  void stepTo(int n) {
    while (frame < n)
      step();
  }
  // An instant action that logs `name` with the frame it fires in.
  engine::CallFunc* mark(const std::string& name) {
    return engine::CallFunc::create([this, name] { marks.emplace_back(name, frame); });
  }

  engine::Scene* stage = nullptr;
  int frame = 0;
  Marks marks;
};

}  // namespace actions_test
