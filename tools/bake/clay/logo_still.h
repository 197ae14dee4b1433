// The maker's logo as a still picture for the interface (the photo card's corner, the info
// page): the clay letters at rest, seen from the front a little from above like the intro's
// last frame, framed tightly and on a transparent background with their soft contact shadow,
// so the picture sits on white cards and grey pages alike.
#pragma once

#include "tools/bake/clay/figure.h"
#include "tools/bake/clay/image.h"
#include "tools/bake/clay/render.h"

namespace clay {

// `margin` is the share of the picture left free on each side. Throws ClayError for a size
// below 8 x 8 pixels.
Image renderLogoStill(const Figure& letters, int width, int height, float margin = 0.05f,
                      const RenderOptions& options = {});

}  // namespace clay
