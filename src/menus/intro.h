// Intro: the first scene. On white, the maker's clay logo stands still, its jingle starts at
// 0.5 s, at 0.8 s the 70 logo frames play once at 0.033 s each, and when they are done the set
// carousel replaces the intro. Nothing the child does shortens it.
//
// The frames "TOBRIK_logo_00.jpg" … "TOBRIK_logo_69.jpg" come from the atlas
// "Intro/HD/intro.plist" with the texture "Intro/HD/intro.pkm"; the intro keeps a reference to
// each for its whole life. Builds on Parameters (the visible size) and AudioConstructor.
#pragma once

#include <vector>

#include "engine/core/layer_color.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/sprite_frame.h"

namespace engine {
class Scene;
}

class Intro : public engine::LayerColor {
 public:
  static constexpr int LOGO_TAG = 100;
  static constexpr int FRAME_COUNT = 70;
  static constexpr float FRAME_SECONDS = 0.033f;
  static constexpr float STILL_SECONDS = 0.8f;
  static constexpr float MUSIC_DELAY = 0.5f;

  // Loads the logo atlas and makes a scene holding the intro at the scale for the screen.
  static engine::Scene* createScene();
  // Starts decoding the logo atlas's picture on a worker, so that createScene finds it ready
  // (the launch calls it before its slow GL-bound steps). The atlas is still loaded by
  // createScene; without this it decodes the picture there.
  static void prefetchAtlasTexture();
  // Null when the colour layer cannot be initialised.
  static Intro* create(float scale);
  // The logo's scale for a visible height.
  static float scaleForHeight(int visibleHeight);

  using engine::LayerColor::init;  // the layer's own init stays reachable beside this one
  bool init(float scale);
  // Plays the jingle; the time since it was scheduled is not used.
  void playIntroMusic(float dt);
  // Once the animation has finished: the set carousel takes the intro's place, and the logo's
  // frames leave the sprite-frame cache.
  void openNextScene();

  bool isFinished() const { return finished; }
  const std::vector<engine::RefPtr<engine::SpriteFrame>>& getFrames() const { return frames; }

 protected:
  Intro() = default;

 private:
  // The frames found in the sprite-frame cache, in order; one diagnostic when any is missing.
  void collectFrames();

  bool finished = false;
  std::vector<engine::RefPtr<engine::SpriteFrame>> frames;
};
