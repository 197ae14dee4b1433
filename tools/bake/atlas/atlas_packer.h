// Packs named RGBA pictures into atlas pages of at most maxSize × maxSize.
//
// - Trimming: fully transparent rows and columns around a picture are cut off; the frame keeps
//   its original size and the offset of the trimmed centre (a fully transparent picture keeps
//   one transparent pixel in its middle).
// - Rotation: a picture may be stored turned 90 degrees clockwise when it packs better.
// - Padding: `padding` pixels around every frame are filled by repeating the frame's edge
//   pixels (extrusion), so linear filtering at a frame's border never reads a neighbour.
// - Pages: all pictures go onto one page of the smallest size that holds them (power-of-two
//   sides when asked); when even the largest page is too small, pages are filled one after
//   the other. Order and placement depend only on the pictures, so packing is deterministic.
#pragma once

#include <string>
#include <vector>

#include "tools/bake/image/image.h"

namespace bake {

struct NamedImage {
  std::string name;
  Image image;
};

struct AtlasOptions {
  int maxSize = 2048;
  int padding = 2;
  bool allowRotation = true;
  bool powerOfTwo = true;
};

// One frame as the plist records it (see plist_writer.h for the exact meaning of each field).
struct AtlasFrame {
  std::string name;
  int x = 0;  // top-left of the frame's area in the texture, y counted from the top
  int y = 0;
  int width = 0;  // the trimmed picture's size, unrotated
  int height = 0;
  bool rotated = false;
  double offsetX = 0;  // trimmed centre minus original centre, y upwards
  double offsetY = 0;
  int sourceWidth = 0;
  int sourceHeight = 0;
};

struct AtlasPage {
  Image texture;
  std::vector<AtlasFrame> frames;  // sorted by name
};

// Throws BakeError when a picture is larger than a page or two pictures share a name.
std::vector<AtlasPage> packAtlas(const std::vector<NamedImage>& pictures,
                                 const AtlasOptions& options);

}  // namespace bake
