// Writes a hands model as glTF 2.0 with tinygltf: binary GLB (the game's ".c3b") or JSON text
// with the buffer embedded (".c3t"). The bytes depend on the model alone, so the same sources
// always bake the same files.
#pragma once

#include <string>

#include "tools/bake/hands/hands_model.h"

namespace hands {

// Throws std::runtime_error if tinygltf refuses the model.
std::string writeGlb(const HandsModel& model);
std::string writeGltfText(const HandsModel& model);

}  // namespace hands
