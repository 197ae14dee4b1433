/*
 * Draws a part's call-out once, in the constructor, onto a layer the object holds by reference.
 * Design coordinates go through toScreen, the rectangle and leader line become separate draw
 * nodes, and the name is placed at the line's end. Nothing is updated later, so a change of
 * layout, language or colour needs a new object.
 */
#include "finale/frame360.h"

#include "app/fonts.h"
#include "app/localizable_string.h"
#include "app/parameters.h"
#include "engine/nodes/draw_node.h"
#include "finale/reading_helpers.h"
#include "lesson/current_animal_config.h"

namespace {

// White stands in when no character is configured.
engine::Color3B characterColor() {
  const CurrentAnimalConfig* config = CurrentAnimalConfig::instance;
  return config ? config->color : engine::Color3B{255, 255, 255};
}

}  // namespace

// With a 1000 × 600 screen, layoutScale 0.5 and k 1, the point (100, -40) lands at (250 + 50, 300
// - 20) = (300, 280).
engine::Vec2 Frame360::toScreen(float x, float y, float k) {
  const Parameters& p = *Parameters::getInstance();
  const float g = p.layoutScale;
  return {p.visibleWidth / 4.0f + x * g * k, p.visibleHeight / 2.0f + y * g * k};
}

Frame360::Frame360(int x1, int y1, int x2, int y2, const std::vector<engine::Vec2>& points,
                   const engine::Vec2& anchor, const std::string& partName, float k)
    : partName(partName) {
  const Parameters& p = *Parameters::getInstance();
  layer = engine::Layer::create();
  layer->setContentSize({float(p.visibleWidth), float(p.visibleHeight)});

  // The corners land on whole screen points, so the rectangle's lines are crisp.
  auto corner = [k](int x, int y) {
    const engine::Vec2 at = toScreen(float(x), float(y), k);
    return engine::Vec2(float(reading::whole(double(at.x))), float(reading::whole(double(at.y))));
  };
  const engine::Vec2 a = corner(x1, y1);
  const engine::Vec2 b = corner(x2, y2);
  // The four sides are drawn singly from two opposite corners, so it does not matter which corner
  // is given first.
  addSegment({a.x, a.y}, {b.x, a.y});
  addSegment({a.x, a.y}, {a.x, b.y});
  addSegment({a.x, b.y}, {b.x, b.y});
  addSegment({b.x, b.y}, {b.x, a.y});

  // The label member is a bare pointer; it stays valid because the label becomes a child of the
  // layer, which this object keeps.
  label = engine::Label::createWithTTF(LocalizableString::get(partName), APP_FONT, 78);
  label->setScale(p.layoutScale);
  label->setColor(characterColor());
  label->setAnchorPoint(anchor);
  label->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::BOTTOM);

  // Each segment joins a point to the one before it. A single point draws no line but still places
  // the name; with no points the name keeps its default position.
  for (size_t i = 1; i < points.size(); ++i)
    addSegment(toScreen(points[i - 1].x, points[i - 1].y, k),
               toScreen(points[i].x, points[i].y, k));
  // The name hangs just below the end of its line.
  if (!points.empty()) label->setPosition(toScreen(points.back().x, points.back().y - 20, k));
  layer->addChild(label);
}

// The layer may still hang in the view's tree, which would keep it on screen after this object is
// gone.
Frame360::~Frame360() {
  layer->removeFromParent();
}

void Frame360::addSegment(const engine::Vec2& from, const engine::Vec2& to) {
  // Colour bytes from 0 to 255 become fractions for the draw node, so 51 becomes 0.2.
  const engine::Color3B c = characterColor();
  engine::DrawNode* line = engine::DrawNode::create();
  // A radius of 1 draws the 2-point-wide line of the call-out.
  line->drawSegment(from, to, 1, {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f});
  layer->addChild(line);
}
