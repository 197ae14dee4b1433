// The contact sheet of the hands clips: one row per demonstration, its name on the left and
// frames at evenly spaced times side by side, the held piece drawn as a lump of clay (of the
// size the movement is made for) where "Part" carries it and the table as a line. All rows share
// one scale so sizes compare; each row is centred on its own movement.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/bake/hands/hands_model.h"
#include "tools/bake/hands/raster.h"

namespace hands {

struct SheetOptions {
  int columns = 6;
  int cell = 240;       // pixels
  int supersample = 2;  // rendered this many times larger, then averaged
};

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// One window per model, each centred on all the frames of its own clip, all of one size: the
// size that holds the largest clip with a margin.
std::vector<ViewWindow> rowWindows(const std::vector<HandsModel>& models, int columns);
// One frame of one model, `pixels` square, background and piece included.
Canvas renderFrame(const HandsModel& model, float t, const ViewWindow& view, int pixels);
RgbaImage contactSheet(const std::vector<HandsModel>& models, const SheetOptions& options);

}  // namespace hands
