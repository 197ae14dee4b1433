// Golden screenshots: a shot shrunk to the size it is kept at, compared with its golden under a
// per-channel tolerance and an allowed share of differing pixels, and a picture of where they
// differ.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace golden {

// Opaque RGB pixels, rows top first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

// Reads a PNG (or any picture the engine decodes); false with the reason in *error.
bool load(const std::string& path, Picture& picture, std::string* error);
// Writes an RGB PNG atomically; false when it could not be written.
bool save(const Picture& picture, const std::string& path);

// Every factor x factor block averaged into one pixel (rounded); a size that the factor does not
// divide loses its last partial row and column.
Picture shrink(const Picture& picture, int factor);

struct Thresholds {
  int channelTolerance;  // a pixel differs when one channel is further off than this
  double allowedShare;   // the share of differing pixels that still matches
};

struct Comparison {
  bool sameSize = false;
  int differing = 0;  // pixels with a channel beyond the tolerance
  int largest = 0;    // the largest channel difference seen
  double share = 0;   // differing / all pixels
  bool matches = false;
  // The actual picture greyed and faded, the differing pixels in red; empty when the sizes
  // differ.
  Picture diff;
};

Comparison compare(const Picture& actual, const Picture& expected, const Thresholds& thresholds);

}  // namespace golden
