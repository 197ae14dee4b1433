// The figure description text read by clay-preview and by the baker's own clay sources.
// One statement a line, values are key=value words, '#' at the start of a word starts a comment:
//
//   piece sausage color=orange at=0,0.3,0 rot=0,0,90 length=1.2 radius=0.2 taper=0.3
//   piece ball color=black at=0.1,1.2,0.4 radius=0.05 group=head blend=0.01
//   piece ball color=red at=0,1.0,0.42 radius=0.06 group=head/mouth carve
//   pose head pivot=0,0.9,0 rot=10,0,0 move=0,0,0 scale=1
//   view yaw=30 elevation=20 span=2.4 centre=0,1 size=512x512
//
// piece keys: color, color2 (palette name or #rrggbb), at, rot (degrees x,y,z), scale (one
// number or three), group, blend, carve, and the shape's own: radius, radii (x,y,z), length,
// height, thickness, taper, egg, tip, bend (degrees), turns. A sausage or twist can instead be
// laid between two points: from=x,y,z to=x,y,z (the centres of its end caps).
#pragma once

#include <optional>
#include <string>

#include "tools/bake/clay/figure.h"
#include "tools/bake/clay/render.h"

namespace clay {

struct FigureText {
  Figure figure;
  Pose pose;
  std::optional<View> view;
};

// `source` names the text in messages. Throws ClayError "source:line: what is wrong".
FigureText parseFigureText(const std::string& text, const std::string& source);
FigureText readFigureFile(const std::string& path);

}  // namespace clay
