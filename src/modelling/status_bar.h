// StatusBar: the horizontal progress bar. The animated bar of the modelling scene pops up after
// a forward step, fills tick by tick from the old to the new lesson progress with a rising
// sound, throws a burst of bubbles from the front of the fill and fades away. The variants
// without bubbles show download progress on the character cards and the language flags.
//
// The bar is a sprite (the background) with one child sprite, the fill. The shader-cut fill is
// drawn by the program "ShaderLinearGradientProgressBar" through its own program state, whose
// uniform "percent" says how much of it shows; the plain fill is a tinted image scaled along x.
// Builds on the engine's sprites, actions and program states, and on AudioConstructor.
#pragma once

#include <vector>

#include "engine/actions/move_actions.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/sprite.h"

class StatusBar : public engine::Sprite {
 public:
  static constexpr const char* PROGRAM_KEY = "ShaderLinearGradientProgressBar";
  static constexpr int BUBBLE_COUNT = 10;

  // The animated bar of the modelling scene, with bubbles; hidden. Null when its images
  // cannot be loaded.
  static StatusBar* create();
  // The same bar without bubbles; hidden.
  static StatusBar* createWithOutBals();
  // A white bar tinted grey with a fill of the given colour that grows by scaling; hidden.
  static StatusBar* createWithColor(const engine::Color3B& color);

  // The animated update: fills tick by tick from the current progress to `value`, then the
  // bubbles, then the fade. Shown with the sound; a silent update runs the same animation unseen.
  void setProgress(float value, bool withSound);
  // Shows `value` at once; visibility and opacity stay as they are.
  void setProgressWithOutHide(float value);

  float getProgress() const { return progress; }
  engine::Sprite* getFill() const { return fill; }
  const std::vector<engine::Sprite*>& getBubbles() const { return bubbles; }
  bool isRising() const { return rising; }
  bool isPlainFill() const { return plainFill; }
  float getBurstTime() const { return burstTime; }

 protected:
  StatusBar() = default;

 private:
  bool initShaderCutBar();
  void addBubbles();
  // Puts `value` on the fill: its width with the plain fill, the uniform otherwise.
  void showOnFill(float value);
  void burstBubbles();

  engine::Sprite* fill = nullptr;                           // child of the bar
  std::vector<engine::Sprite*> bubbles;                     // children of the bar
  std::vector<engine::RefPtr<engine::MoveBy>> bubbleMoves;  // one per bubble, run again each burst
  float burstTime = 0.3f;  // a bubble's flight and shrink, and the pause before the fade
  bool rising = true;
  bool plainFill = false;
  float progress = 0.0f;
};
