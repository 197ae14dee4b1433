// A picture of every shape in several clay colours, side by side, for looking at the
// renderer's output in one go.
#pragma once

#include "tools/bake/clay/figure.h"
#include "tools/bake/clay/image.h"
#include "tools/bake/clay/render.h"

namespace clay {

// A typical child-sized piece of each shape kind, resting on the table.
Figure samplePiece(ShapeKind kind, const Rgb& color, const Rgb& second);

// One row per shape kind, one column per colour; cells of `cell` pixels on white.
Image contactSheet(int cell, const RenderOptions& options = {});

}  // namespace clay
