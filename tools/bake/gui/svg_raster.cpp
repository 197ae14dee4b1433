/*
 * Turns an SVG into pixels in three steps: compare its declared shape with the wanted size, let
 * rsvg-convert write a PNG into scratch, then read that PNG back and check it. The shape check
 * comes first, so a mismatched drawing is refused before a program is started. Errors are given
 * the SVG's path, so that a failed bake points to the source.
 */
#include "tools/bake/gui/svg_raster.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include <pugixml.hpp>

#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/spawn.h"
#include "tools/bake/image/png_io.h"

namespace bake {

namespace fs = std::filesystem;

SvgSize readSvgSize(const fs::path& svg) {
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_file(svg.c_str());
  if (!parsed)
    throw BakeError(svg.string() + ": not readable as SVG (" + parsed.description() + ")");
  pugi::xml_node root = doc.child("svg");
  if (!root) throw BakeError(svg.string() + ": no <svg> root element");
  SvgSize size;
  std::string viewBox = root.attribute("viewBox").as_string();
  if (!viewBox.empty()) {
    // SVG allows commas between the four numbers, but stream extraction stops at them.
    for (char& c : viewBox)
      if (c == ',') c = ' ';
    std::istringstream in(viewBox);
    double x = 0, y = 0;
    if (!(in >> x >> y >> size.width >> size.height))
      throw BakeError(svg.string() + ": viewBox \"" + viewBox + "\" is not four numbers");
  } else {
    // A missing attribute reads as 0 and is refused below.
    size.width = root.attribute("width").as_double();
    size.height = root.attribute("height").as_double();
  }
  // Written as a negated test so that NaN fails too.
  if (!(size.width > 0) || !(size.height > 0))
    throw BakeError(svg.string() + ": declares no positive width and height");
  return size;
}

Image rasteriseSvg(const fs::path& svg, int width, int height, const fs::path& scratch) {
  SvgSize drawn = readSvgSize(svg);
  // Shapes are compared as width over height. Listed at 100 x 50, the shape is 2 and the tolerance
  // 0.02 + 1/50 = 0.04, so a 203 x 100 drawing (2.03) passes and a 205 x 100 one (2.05) does not.
  double drawnShape = drawn.width / drawn.height;
  double listedShape = static_cast<double>(width) / height;
  // One pixel of rounding is fine on small pictures; anything more would distort the art.
  if (std::abs(drawnShape - listedShape) > listedShape * 0.01 + 1.0 / height) {
    char message[256];
    std::snprintf(message, sizeof message, ": drawn %gx%g but listed at %dx%d", drawn.width,
                  drawn.height, width, height);
    throw BakeError(svg.string() + message);
  }
  // The size is part of the name, so one SVG listed at two sizes gets two scratch files.
  fs::path png = scratch / (svg.stem().string() + "-" + std::to_string(width) + "x" +
                            std::to_string(height) + ".png");
  SpawnOptions options;
  options.logFile = scratch / (png.stem().string() + ".log");
  try {
    runProgram({"rsvg-convert", "--format", "png", "--width", std::to_string(width), "--height",
                std::to_string(height), "--output", png.string(), svg.string()},
               options);
  } catch (const BakeError& e) {
    throw BakeError(svg.string() + ": " + e.what());
  }
  Image image = readPng(png);
  // Callers rely on the exact size, so the PNG's own dimensions are checked rather than assumed.
  if (image.width != width || image.height != height)
    throw BakeError(svg.string() + ": rsvg-convert gave " + std::to_string(image.width) + "x" +
                    std::to_string(image.height) + " instead of " + std::to_string(width) + "x" +
                    std::to_string(height));
  bool anything = false;
  // Looks at the alpha bytes only, and stops at the first that is not zero.
  for (size_t i = 3; i < image.rgba.size() && !anything; i += 4)
    anything = image.rgba[i] != 0;
  if (!anything) throw BakeError(svg.string() + ": renders fully transparent");
  return image;
}

}  // namespace bake
