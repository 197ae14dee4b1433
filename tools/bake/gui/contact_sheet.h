// The reviewers' contact sheet of the interface art: every picture on a checkerboard (so
// transparency shows), scaled down only when it is larger than its cell, with its name and
// pixel size under it, grouped by sheet. Composed as an SVG and drawn by rsvg-convert.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/bake/image/image.h"

namespace bake {

struct ContactItem {
  std::string group;  // heading the picture is listed under
  std::string name;
  Image image;
};

// PNG bytes of the sheet. Works in `scratch`; throws BakeError when rsvg-convert fails.
std::string drawContactSheet(const std::vector<ContactItem>& items,
                             const std::filesystem::path& scratch);

}  // namespace bake
