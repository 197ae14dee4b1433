// Textures by key, so an image file is decoded once however many sprites show it. The key of a
// file is its full path as FileUtils resolves it; images added from memory use the caller's key.
#pragma once

#include <map>
#include <memory>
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
  // threads; the textures are made in the given order and uploaded on the GL upload thread
  // where there is one (Texture2D::createTakingImageUploadedAside), else on this thread.
  // Files that are missing or undecodable are left out with their diagnostic, as addImage does.
  void addImages(const std::vector<std::string>& paths);
  // Starts decoding the file on a worker thread and returns at once; the first addImage of it
  // then waits for that decode instead of decoding on the calling thread. For a picture that
  // is needed soon after a long wait (the launch's intro while the GL driver starts). Where the
  // GL is still starting, an ETC1 picture is also decoded to RGBA there, in case the GL turns
  // out to prefer it so (see GLContextState::takesCompressedEtc1); otherwise that is not done.
  void prefetchImage(const std::string& path);
  // Waits until no prefetch decodes or uploads any more (they stay to be taken): for whoever
  // ends the upload thread they may post to.
  void finishPrefetches();
  // True while a prefetched picture has not been taken (or dropped) yet.
  bool hasPrefetches() const { return !prefetches.empty(); }
  // Null when nothing is cached under the key (a path is resolved first).
  Texture2D* getTextureForKey(const std::string& key) const;

  // Drops textures that only the cache still holds.
  void removeUnusedTextures();
  void removeTexture(Texture2D* texture);
  void removeTextureForKey(const std::string& key);
  void removeAllTextures();
  size_t getTextureCount() const { return textures.size(); }

 private:
  struct Prefetch;

  TextureCache();
  ~TextureCache();
  std::string keyFor(const std::string& path) const;
  // The texture of a prefetched key, made once its decode is done; null if none was started.
  Texture2D* takePrefetched(const std::string& key, bool* started);

  std::map<std::string, RefPtr<Texture2D>> textures;
  std::map<std::string, std::unique_ptr<Prefetch>> prefetches;
};

}  // namespace engine
