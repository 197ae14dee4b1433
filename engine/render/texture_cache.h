// Textures by key, so an image file is decoded once however many sprites show it. The key of a
// file is its full path as FileUtils resolves it; images added from memory use the caller's key.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/ref_ptr.h"
#include "engine/render/image.h"
#include "engine/render/texture2d.h"

namespace engine {

class TextureCache {
 public:
  static TextureCache& getInstance();

  // The cached texture of the file, decoding it on first use; null with a diagnostic when the
  // file is missing or cannot be decoded.
  Texture2D* addImage(const std::string& path);
  Texture2D* addImage(Image* image, const std::string& key);
  // addImage for every file not cached yet, with the files decoded side by side on worker
  // threads; the textures are made (and uploaded) on the calling thread, in the given order.
  // Files that are missing or undecodable are left out with their diagnostic, as addImage does.
  void addImages(const std::vector<std::string>& paths);
  // Null when nothing is cached under the key (a path is resolved first).
  Texture2D* getTextureForKey(const std::string& key) const;

  // Drops textures that only the cache still holds.
  void removeUnusedTextures();
  void removeTexture(Texture2D* texture);
  void removeTextureForKey(const std::string& key);
  void removeAllTextures() { textures.clear(); }
  size_t getTextureCount() const { return textures.size(); }

 private:
  TextureCache() = default;
  std::string keyFor(const std::string& path) const;

  std::map<std::string, RefPtr<Texture2D>> textures;
};

}  // namespace engine
