// The intro's logo animation: the clay letters of the maker's name drop onto the table one
// after the other, squash where they land and spring back, until the whole name stands.
// Frame 0 is the empty white table, the last frame the finished logo at rest.
#pragma once

#include <string>
#include <vector>

#include "tools/bake/clay/figure.h"
#include "tools/bake/clay/image.h"
#include "tools/bake/clay/render.h"

namespace clay {

constexpr int kLogoFrames = 70;
constexpr int kLogoWidth = 1024;
constexpr int kLogoHeight = 512;

struct LogoIntro {
  Figure letters;                  // the finished logo; one group per letter
  std::vector<std::string> order;  // groups in the order they drop
  std::vector<float> middles;      // x of each group's middle, the pivot of its squash
  View view;
};

// Throws ClayError when the figure has no grouped pieces.
LogoIntro makeLogoIntro(const Figure& letters, int width = kLogoWidth, int height = kLogoHeight);

// Where every letter is at `frame` (0 … kLogoFrames - 1).
Pose logoPose(const LogoIntro& intro, int frame);

// The frame on an opaque white background, as the intro shows it.
Image renderLogoFrame(const LogoIntro& intro, int frame, const RenderOptions& options = {});

}  // namespace clay
