// FinalScene: what follows the last step of a lesson. For now a stand-in that only pops itself
// on its first frame and hands the lesson back to the modelling scene at its last step; the
// celebration (confetti, the full turn, praise, the pitched voice) and the photo card replace
// it. The modelling scene stays beneath it on the stack.
#pragma once

#include "engine/core/layer.h"

namespace engine {
class Scene;
}
class Clay;

class FinalScene : public engine::Layer {
 public:
  // The scene over the modelling layer `clay`, which it makes responsive again when it leaves.
  static engine::Scene* createScene(Clay* clay);
  static FinalScene* create(Clay* clay);

  void onEnter() override;
  // Pops this scene; the modelling scene is shown again at its last step.
  void closeScene();

 protected:
  FinalScene() = default;

 private:
  Clay* clay = nullptr;  // beneath this scene on the stack for as long as this scene lives
  bool closed = false;
};
