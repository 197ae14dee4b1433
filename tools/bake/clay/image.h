// The renderer draws into the baker's picture type, so its output needs no conversion.
#pragma once

#include "tools/bake/image/image.h"

namespace clay {

using bake::compositeOver;
using bake::flattenOnto;
using bake::Image;

}  // namespace clay
