#include "engine/render/texture_cache.h"

#include <algorithm>
#include <thread>

#include "engine/io/file_utils.h"

namespace engine {

TextureCache& TextureCache::getInstance() {
  static TextureCache cache;
  return cache;
}

std::string TextureCache::keyFor(const std::string& path) const {
  const std::string full = FileUtils::getInstance().fullPathForFilename(path);
  return full.empty() ? path : full;
}

Texture2D* TextureCache::addImage(const std::string& path) {
  const std::string key = keyFor(path);
  auto found = textures.find(key);
  if (found != textures.end()) return found->second.get();
  Texture2D* texture = Texture2D::createWithFile(path);
  if (texture) textures[key] = texture;
  return texture;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
  auto found = textures.find(key);
  if (found != textures.end()) return found->second.get();
  Texture2D* texture = Texture2D::createWithImage(image);
  if (texture) textures[key] = texture;
  return texture;
}

void TextureCache::addImages(const std::vector<std::string>& paths) {
  std::vector<std::string> keys;
  for (const std::string& path : paths) {
    const std::string key = keyFor(path);
    if (!textures.count(key) && std::find(keys.begin(), keys.end(), key) == keys.end())
      keys.push_back(key);
  }
  // Decoding (PNG inflate, JPEG) is the slow part and touches nothing shared; GL uploads stay on
  // this thread, which owns the context.
  std::vector<Image> images(keys.size());
  std::vector<char> decoded(keys.size(), 0);
  std::vector<std::thread> workers;
  for (size_t i = 1; i < keys.size(); ++i)
    workers.emplace_back([&, i] { decoded[i] = images[i].initWithImageFile(keys[i]); });
  if (!keys.empty()) decoded[0] = images[0].initWithImageFile(keys[0]);
  for (std::thread& worker : workers)
    worker.join();
  for (size_t i = 0; i < keys.size(); ++i) {
    if (!decoded[i]) continue;
    // The images are this call's own: their pixels move into the textures.
    if (Texture2D* texture = Texture2D::createTakingImage(images[i])) textures[keys[i]] = texture;
  }
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
  auto found = textures.find(key);
  if (found == textures.end()) found = textures.find(keyFor(key));
  return found == textures.end() ? nullptr : found->second.get();
}

void TextureCache::removeUnusedTextures() {
  for (auto it = textures.begin(); it != textures.end();) {
    // The cache's own reference is the only one left: nothing shows it.
    if (it->second->getReferenceCount() == 1)
      it = textures.erase(it);
    else
      ++it;
  }
}

void TextureCache::removeTexture(Texture2D* texture) {
  for (auto it = textures.begin(); it != textures.end();) {
    if (it->second.get() == texture)
      it = textures.erase(it);
    else
      ++it;
  }
}

void TextureCache::removeTextureForKey(const std::string& key) {
  if (textures.erase(key) == 0) textures.erase(keyFor(key));
}

}  // namespace engine
