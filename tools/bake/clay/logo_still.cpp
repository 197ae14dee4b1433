#include "tools/bake/clay/logo_still.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/bake/clay/clay_error.h"
#include "tools/bake/clay/scene.h"

namespace clay {

namespace {

constexpr float kElevation = 12.0f;   // as the intro looks at the letters
constexpr float kShadowRoom = 0.12f;  // the contact shadow spreads a little round the base

}  // namespace

Image renderLogoStill(const Figure& letters, int width, int height, float margin,
                      const RenderOptions& options) {
  if (width < 8 || height < 8)
    throw ClayError("a logo picture of " + std::to_string(width) + "x" + std::to_string(height) +
                    " is too small");
  Scene scene(letters, Pose{});
  glm::vec3 low, high;
  scene.surfaceBounds(low, high);
  // The framing the renderer offers leaves room for a full turn; a still needs only the
  // letters' own depth, so the name fills the picture.
  float e = kElevation * 3.14159265f / 180.0f;
  float depth = std::max(std::fabs(low.z), std::fabs(high.z));
  float top = high.y * std::cos(e) + depth * std::sin(e);
  float bottom = std::min(low.y, 0.0f) * std::cos(e) - (depth + kShadowRoom) * std::sin(e);
  float across = high.x - low.x + 2.0f * kShadowRoom;
  float aspect = static_cast<float>(width) / static_cast<float>(height);
  float free = std::max(1.0f - 2.0f * margin, 0.1f);
  View view;
  view.width = width;
  view.height = height;
  view.elevation = kElevation;
  view.span = std::max(top - bottom, across / aspect) / free;
  view.centre = glm::vec2((low.x + high.x) * 0.5f, (top + bottom) * 0.5f / std::cos(e));
  return render(letters, view, Pose{}, options);
}

}  // namespace clay
