// The characters' own rules on the baked tree: every narration file that an expression of a
// character's lesson, colours or finale file can choose exists, in EN and in BR; and every
// character card of the carousel can turn (19 frames or more: the row asks for frame 18),
// idle (one frame or more) and open (an imgScale that is not 0).
#pragma once

#include <filesystem>

#include "tools/bake/check/asset_check.h"

namespace bake {

// Adds one miss line per fault to `report`.
void checkCharacters(const std::filesystem::path& out, CheckReport& report);

}  // namespace bake
