// The five basic clays of the colours scene (ball_1Y … ball_5W: yellow, red, cyan, black and
// white, the colours every mixing formula starts from) and the grey ball that the scene tints
// through its three-colour shader.
#pragma once

#include <string>
#include <vector>

#include "tools/bake/clay/image.h"
#include "tools/bake/clay/render.h"

namespace clay {

constexpr int kBallSize = 256;

struct BasicClay {
  std::string frame;  // sprite-frame name
  std::string color;  // palette name
};

const std::vector<BasicClay>& basicClays();

// A ball of the palette colour `color`, with its contact shadow.
Image renderClayBall(const std::string& color, int size = kBallSize,
                     const RenderOptions& options = {});

// The ball in shades of grey without a shadow, stretched so that its brightest point is white:
// the shader reads the grey level as the place along its colour gradient. The frame is `size`
// wide and its centre line is the ball's lowest row: the colours scene centres its balls on the
// screen's bottom edge, and this way they stand on it instead of sinking half below it (the atlas
// trims the empty lower half, so it costs no texture space).
Image renderGreyBall(int size = kBallSize, const RenderOptions& options = {});

constexpr const char* kGreyBallFrame = "clay_ball_grey.png";

}  // namespace clay
