// Rasterises one SVG source with rsvg-convert (spawned with an argument vector, no shell) at
// an exact pixel size, after checking that the source's view box has the same shape, so no
// picture is ever stretched by accident.
#pragma once

#include <filesystem>

#include "tools/bake/core/stage.h"
#include "tools/bake/image/image.h"

namespace bake {

// The width and height an SVG declares (its view box, else its width and height attributes).
// Throws BakeError naming the file when it is not a readable SVG.
struct SvgSize {
  double width = 0;
  double height = 0;
};
SvgSize readSvgSize(const std::filesystem::path& svg);

// Renders `svg` to `width` x `height` pixels through a PNG in `scratch`. Throws BakeError when
// the shapes differ, rsvg-convert fails, or the picture comes out fully transparent.
Image rasteriseSvg(const std::filesystem::path& svg, int width, int height,
                   const std::filesystem::path& scratch);

}  // namespace bake
