// Writes packed atlas pages as plist + texture files through a BuildContext. Other stages that
// make pictures (clay renderer, interface art, confetti) call this to publish their atlases.
#pragma once

#include <string>
#include <vector>

#include "tools/bake/atlas/atlas_packer.h"
#include "tools/bake/core/stage.h"

namespace bake {

// PngStored is a ".png" too, laid out to be copied rather than inflated (stored_png.h): for
// the sheets the launch waits for.
enum class TextureFormat { Png, PngStored, Pkm, Pvr, PvrCcz };

// "png", "png-stored", "pkm", "pvr", "pvr.ccz" → format; throws BakeError for anything else.
TextureFormat textureFormatFromName(const std::string& name);
std::string textureExtension(TextureFormat format);
std::string encodeTexture(const Image& image, TextureFormat format);

// `base` is the path without extension, e.g. "Shared/GUI/gui". With `numbered` the pages are
// base0, base1, … (always numbered, even a single page); otherwise there must be exactly one
// page, written as base. Returns the written paths.
std::vector<std::string> writeAtlasFiles(BuildContext& context, const std::string& base,
                                         const std::vector<AtlasPage>& pages, TextureFormat format,
                                         bool numbered);

}  // namespace bake
