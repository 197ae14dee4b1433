// Frame360: the call-out of one part in the 360-degree view — a rectangle around the part, a
// leader line and the part's name at the line's end, all on a screen-sized layer that the view
// shows while the step about that part is on screen.
//
// Coordinates are design units from the layout origin, the centre of the left half of the
// screen; k is the view's fit factor. Lines are drawn in the character's colour.
#pragma once

#include <string>
#include <vector>

#include "engine/core/layer.h"
#include "engine/core/math.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/label.h"

class Frame360 {
 public:
  // x1..y2 are the rectangle's corners and points the leader line, already whole numbers;
  // anchor is the name label's anchor point.
  Frame360(int x1, int y1, int x2, int y2, const std::vector<engine::Vec2>& points,
           const engine::Vec2& anchor, const std::string& partName, float k);
  // Removes the layer from wherever it was added.
  ~Frame360();
  Frame360(const Frame360&) = delete;
  Frame360& operator=(const Frame360&) = delete;

  // A layout point on screen: (W/4 + x·g·k, H/2 + y·g·k).
  static engine::Vec2 toScreen(float x, float y, float k);

  engine::Layer* getLayer() const { return layer.get(); }
  const std::string& getPartName() const { return partName; }
  // The name label, for tests and screenshots; it is a child of the layer.
  engine::Label* getLabel() const { return label; }

 private:
  void addSegment(const engine::Vec2& from, const engine::Vec2& to);

  engine::RefPtr<engine::Layer> layer;
  std::string partName;
  engine::Label* label = nullptr;
};
