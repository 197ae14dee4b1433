// The one exception of the clay renderer: bad descriptions and failed writes, with a
// single-line message that names the file and line where there is one. It is the baker's
// error, so the picture codecs and file writes they share report the same way to both.
#pragma once

#include "tools/bake/core/bake_error.h"

namespace clay {

using ClayError = bake::BakeError;

}  // namespace clay
