// Where a small button takes a child's finger: its picture's box, grown about its middle to a
// least size when the picture is smaller than a fingertip. On a phone held sideways a share of
// 0.11 of the screen's height is about 7 mm; the corner arrows and houses drawn at the layout
// scale are only 4 to 5 mm there, and a five-year-old's tap lands beside them.
#pragma once

#include "engine/core/math.h"

namespace engine {
class Node;
}

namespace touch_target {

constexpr float MIN_SHARE_OF_HEIGHT = 0.11f;

// The button's touch area in its parent's coordinates, for a screen of that height.
engine::Rect area(const engine::Node& button, float screenHeight);

// Whether the point (in the button's parent's coordinates) lies in its touch area on the
// current screen.
bool contains(const engine::Node* button, const engine::Vec2& point);

}  // namespace touch_target
