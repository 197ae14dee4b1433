// MenuSet: one set of the carousel — its node in the carousel layer holding the title (z 0), the
// call-to-action (z 15) and the cards. The call-to-action of an own set (`current`) is the
// pulsing "TAPTOCLAY" text; that of a companion set, and of the built-in title set, is a button
// drawn through the gradient program, whose text is "OPEN" when the companion app is installed
// and "GET" otherwise. A title whose name holds "IMAGE:" is a picture instead of a text.
//
// The title is parked 2000 units above its rest place, the button 2000 below the screen bottom;
// the carousel brings them in. Copyable: copies share the nodes, which the record retains.
// Builds on the engine's nodes and program states, the string table, the fonts, Parameters and
// PlatformBridge.
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/label.h"

class ParalaxSprite;

class MenuSet {
 public:
  static constexpr const char* IMAGE_PREFIX = "IMAGE:";
  static constexpr const char* GRADIENT_PROGRAM = "ShaderLinearGradient";
  static constexpr float TITLE_WIDTH = 1800;  // set-node units a text title may span
  // The background's grey where set titles and character names stand (it is whiter nearer the
  // middle): the ground their colours must read on.
  static constexpr engine::Color3B TITLE_GROUND{233, 237, 240};

  MenuSet() = default;
  MenuSet(const std::string& name, const std::string& color, float nameX, float nameY,
          float visibleHeight, float setScale, bool current, float groupBottomY,
          const std::string& startColor, const std::string& endColor, int setId);

  // The title, the button text or the invitation text again, in the current language and
  // MENU_FONT (a language can bring another font).
  void relabel();
  // The text label on a companion set's button; null for an own set.
  engine::Label* getButtonLabel() const { return buttonLabel; }

  bool installed = false;
  bool titleSet = false;
  engine::RefPtr<engine::Node> node;
  int setId = 0;
  engine::Node* callToAction = nullptr;
  bool current = false;
  std::string name;
  engine::Color3B color;
  std::vector<ParalaxSprite*> sprites;
  engine::Label* nameLabel = nullptr;
  float nameX = 0;
  float nameY = 0;
  float ctaX = 0;
  float bottomY = 0;

 private:
  engine::Label* buttonLabel = nullptr;
};
