// Renders a character's pictures with the clay renderer. Every figure picture of a character
// uses one camera (framed on the finished figure at every yaw), so the figure keeps its place
// and size from step to step; loose pieces use the same pixels per clay unit, so a ball on the
// table is as big as it will be on the figure.
#pragma once

#include <vector>

#include "tools/bake/characters/lesson_plan.h"
#include "tools/bake/characters/recipe.h"
#include "tools/bake/clay/figure.h"
#include "tools/bake/clay/image.h"
#include "tools/bake/clay/render.h"

namespace characters {

struct FigureCamera {
  clay::View view;          // at recipe.figureSize
  float pixelsPerUnit = 1;  // at recipe.figureSize
};

clay::Figure figureOf(const Recipe& recipe, const std::vector<std::string>& pieces);
clay::Pose poseOf(const Motion& motion, float weight);
FigureCamera figureCamera(const Recipe& recipe);

// Size in full-resolution pixels of a part's picture (its pieces framed at the figure's scale).
void partPictureSize(const Recipe& recipe, const FigureCamera& camera,
                     const std::vector<std::string>& pieces, int& width, int& height);

clay::Image renderPicture(const Recipe& recipe, const FigureCamera& camera, const Picture& picture,
                          int threads);

// For every picture, the first one that renders to exactly the same pixels (itself when no
// earlier one does): the same pieces, kind, yaw, size and pose, bit for bit. A motion at weight
// 0 is the still figure. The finished figure alone is the last step's picture, the first turn
// frame and the first finish, mouth and idle frames, so this saves a render of several.
std::vector<size_t> firstSameRender(const std::vector<const Picture*>& pictures);

// A picture at half its size (2 x 2 box filter, alpha-weighted).
clay::Image halfSize(const clay::Image& image);
// A soft, quarter-size copy for the carousel's far-away sets.
clay::Image blurredQuarter(const clay::Image& image);

}  // namespace characters
