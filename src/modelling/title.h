// Title: the big coloured heading — the part name in the modelling scene, the character's name
// in the 360 view and on the clay colours screen. A text label centred both ways that knows its
// home position, the place its owner animates it to; the title never places itself.
#pragma once

#include <string>

#include "engine/nodes/label.h"

class Title : public engine::Label {
 public:
  // A title in that font file and size, without fixed dimensions. Null when the font file is
  // missing or cannot be loaded.
  static Title* createWithTTF(const std::string& text, const std::string& fontFile, float size);
  // The heading of a screen, in the colour given, at the layout scale, with its home position
  // over the left area ("Part"), or over the middle of the screen ("360", "START"; the menu font
  // for "START"). A "Part" title is shrunk in steps of 0.1 until it fits 90 % of the left area.
  static Title* createWithTextAndColor(const std::string& text, const engine::Color3B& color,
                                       const std::string& style);

  const engine::Vec2& getHomePosition() const { return homePosition; }
  void setHomePosition(const engine::Vec2& p) { homePosition = p; }

 protected:
  Title() = default;

 private:
  engine::Vec2 homePosition{0, 0};
};
