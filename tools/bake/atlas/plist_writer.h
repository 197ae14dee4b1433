// Writes an atlas page's frame list as the XML property list the engine's sprite-frame cache
// reads:
//
//   frames      dict: frame name → dict
//     frame       "{{x,y},{w,h}}"  x, y: top-left of the frame's area in the texture (pixels,
//                                  y from the top); w, h: the picture's trimmed size as it
//                                  would be unrotated
//     rotated     true when the area holds the picture turned 90° clockwise (the area is then
//                 h wide and w tall)
//     offset      "{x,y}"  centre of the trimmed picture minus centre of the original picture,
//                          in pixels, y upwards (halves are written as .5)
//     sourceSize  "{w,h}"  the original picture's size
//   metadata    dict: textureFileName (file name beside the plist), size "{w,h}"
//
// Keys are written sorted and numbers in their shortest form, so output is byte-stable.
#pragma once

#include <string>

#include "tools/bake/atlas/atlas_packer.h"

namespace bake {

std::string writeAtlasPlist(const AtlasPage& page, const std::string& textureFileName);

}  // namespace bake
