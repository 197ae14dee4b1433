/*
 * Turns packed pages into files in two steps: each texture is encoded in memory by the chosen
 * format, then written through the BuildContext with a plist beside it. The format decides both
 * the encoder and the extension, so a new enumerator needs a case in both switches and a name in
 * the parser. Page order fixes the file numbers.
 */
#include "tools/bake/atlas/atlas_files.h"

#include <filesystem>

#include "tools/bake/atlas/plist_writer.h"
#include "tools/bake/atlas/stored_png.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/image/png_io.h"
#include "tools/bake/image/texture_files.h"

namespace bake {

TextureFormat textureFormatFromName(const std::string& name) {
  if (name == "png") return TextureFormat::Png;
  if (name == "png-stored") return TextureFormat::PngStored;
  if (name == "pkm") return TextureFormat::Pkm;
  if (name == "pvr") return TextureFormat::Pvr;
  if (name == "pvr.ccz") return TextureFormat::PvrCcz;
  throw BakeError("unknown texture format \"" + name + "\" (png, png-stored, pkm, pvr, pvr.ccz)");
}

std::string textureExtension(TextureFormat format) {
  switch (format) {
    case TextureFormat::Png:
    case TextureFormat::PngStored:
      return ".png";
    case TextureFormat::Pkm:
      return ".pkm";
    case TextureFormat::Pvr:
      return ".pvr";
    case TextureFormat::PvrCcz:
      return ".pvr.ccz";
  }
  // Reached only by a value outside the enum, as each enumerator returns above.
  return ".png";
}

std::string encodeTexture(const Image& image, TextureFormat format) {
  switch (format) {
    case TextureFormat::Png:
      return encodePng(image);
    case TextureFormat::PngStored:
      return encodeStoredPng(image);
    case TextureFormat::Pkm:
      return encodePkm(image);
    case TextureFormat::Pvr:
      return encodePvr(image);
    case TextureFormat::PvrCcz:
      return wrapCcz(encodePvr(image));
  }
  return {};
}

std::vector<std::string> writeAtlasFiles(BuildContext& context, const std::string& base,
                                         const std::vector<AtlasPage>& pages, TextureFormat format,
                                         bool numbered) {
  // An empty page list is refused here too; with `numbered` it simply writes nothing.
  if (!numbered && pages.size() != 1)
    throw BakeError(base + ": the pictures need " + std::to_string(pages.size()) +
                    " pages but the atlas is a single page");
  std::vector<std::string> written;
  for (size_t i = 0; i < pages.size(); ++i) {
    std::string pageBase = numbered ? base + std::to_string(i) : base;
    std::string texture = pageBase + textureExtension(format);
    // The plist names its texture without the folder, since both files share one: base
    // "Shared/GUI/gui", page 0 as PNG, gives "gui0.png" in "Shared/GUI/gui0.plist".
    std::string textureName = std::filesystem::path(texture).filename().string();
    context.writeOutput(texture, encodeTexture(pages[i].texture, format));
    context.writeOutput(pageBase + ".plist", writeAtlasPlist(pages[i], textureName));
    // Texture first, then plist, page by page: callers get two paths for each page.
    written.push_back(texture);
    written.push_back(pageBase + ".plist");
  }
  return written;
}

}  // namespace bake
