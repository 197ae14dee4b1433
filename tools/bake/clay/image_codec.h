// The renderer writes its pictures with the baker's PNG and JPEG codecs (no time or text
// chunks; atomic writes).
#pragma once

#include "tools/bake/clay/image.h"
#include "tools/bake/image/jpeg_io.h"
#include "tools/bake/image/png_io.h"

namespace clay {

using bake::encodeJpeg;
using bake::encodePng;
using bake::kJpegQuality;
using bake::readPng;
using bake::writeJpeg;
using bake::writePng;

}  // namespace clay
