#include "engine/render/texture_cache.h"

#include <algorithm>
#include <future>

#include "engine/core/worker_pool.h"
#include "engine/io/file_utils.h"
#include "engine/render/etc1_expand.h"
#include "engine/render/gl_context_state.h"
#include "engine/render/gl_upload_thread.h"

namespace engine {

struct TextureCache::Prefetch {
  Image image;
  std::vector<uint8_t> etc1AsRGBA;
  bool decoded = false;
  std::future<void> worker;  // on the shared worker pool
  // Posted by the worker to the upload thread, which reads the buffers above until it is ready.
  std::shared_future<unsigned> uploaded;

  // Once this returns, nothing reads the buffers any more.
  void finish() {
    if (worker.valid()) worker.wait();
    if (uploaded.valid()) uploaded.wait();
  }
};

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
  for (auto& [key, prefetch] : prefetches)
    prefetch->finish();
}

TextureCache& TextureCache::getInstance() {
  static TextureCache cache;
  return cache;
}

std::string TextureCache::keyFor(const std::string& path) const {
  const std::string full = FileUtils::getInstance().fullPathForFilename(path);
  return full.empty() ? path : full;
}

void TextureCache::prefetchImage(const std::string& path) {
  const std::string key = keyFor(path);
  if (textures.count(key) || prefetches.count(key)) return;
  auto prefetch = std::make_unique<Prefetch>();
  // Decided here, on the GL's thread: the answer that counts is only known once the GL is up.
  const bool decodeEtc1 = GLContextState::isContextPending();
  // Once decoded, the picture goes into the GL on the upload thread, ahead of what waits there,
  // while this thread is still busy with the steps before the one that needs it.
  GLUploadThread* uploader = GLContextState::uploadThread();
  Prefetch* job = prefetch.get();
  job->worker = WorkerPool::shared().submit([job, key, decodeEtc1, uploader] {
    job->decoded = job->image.initWithImageFile(key);
    const Image& image = job->image;
    if (!job->decoded) return;
    const bool etc1 = image.getPixelFormat() == PixelFormat::ETC1;
    if (decodeEtc1 && etc1)
      job->etc1AsRGBA =
          decodeEtc1ToRGBA(image.getData().data(), image.getWidth(), image.getHeight());
    // ETC1 without its RGBA rows is left to the drawing thread, which knows its GL's taste.
    if (uploader && (!etc1 || !job->etc1AsRGBA.empty()))
      job->uploaded = uploader->post(
          Texture2D::uploadJob(image.getData().data(), image.getData().size(),
                               image.getPixelFormat(), image.getWidth(), image.getHeight(),
                               job->etc1AsRGBA.empty() ? nullptr : job->etc1AsRGBA.data(), true),
          true);
  });
  prefetches[key] = std::move(prefetch);
}

Texture2D* TextureCache::takePrefetched(const std::string& key, bool* started) {
  auto found = prefetches.find(key);
  *started = found != prefetches.end();
  if (!*started) return nullptr;
  std::unique_ptr<Prefetch> prefetch = std::move(found->second);
  prefetches.erase(found);
  if (prefetch->worker.valid()) prefetch->worker.wait();
  if (!prefetch->decoded) return nullptr;  // the decoder wrote its diagnostic
  Texture2D* texture =
      prefetch->uploaded.valid()
          ? Texture2D::createTakingImageUploadedBy(prefetch->image, std::move(prefetch->etc1AsRGBA),
                                                   prefetch->uploaded)
          : Texture2D::createTakingImage(prefetch->image, std::move(prefetch->etc1AsRGBA));
  if (texture) textures[key] = texture;
  return texture;
}

Texture2D* TextureCache::addImage(const std::string& path) {
  const std::string key = keyFor(path);
  auto found = textures.find(key);
  if (found != textures.end()) return found->second.get();
  bool prefetched = false;
  if (Texture2D* texture = takePrefetched(key, &prefetched)) return texture;
  if (prefetched) return nullptr;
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
    if (prefetches.count(key)) {
      bool started = false;
      takePrefetched(key, &started);
    } else if (!textures.count(key) && std::find(keys.begin(), keys.end(), key) == keys.end()) {
      keys.push_back(key);
    }
  }
  // Decoding (PNG inflate, JPEG) is the slow part and touches nothing shared; the GL uploads go
  // to the upload thread where there is one (gl_upload_thread.h), else they are made here.
  std::vector<Image> images(keys.size());
  std::vector<char> decoded(keys.size(), 0);
  WorkerPool::shared().forEach(
      keys.size(), [&](size_t i) { decoded[i] = images[i].initWithImageFile(keys[i]); });
  for (size_t i = 0; i < keys.size(); ++i) {
    if (!decoded[i]) continue;
    // The images are this call's own: their pixels move into the textures.
    if (Texture2D* texture = Texture2D::createTakingImageUploadedAside(images[i]))
      textures[keys[i]] = texture;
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

void TextureCache::finishPrefetches() {
  for (auto& [key, prefetch] : prefetches)
    prefetch->finish();
}

void TextureCache::removeAllTextures() {
  textures.clear();
  // A decode still running is waited for and dropped, so nothing outlives a cleared cache.
  for (auto& [key, prefetch] : prefetches)
    prefetch->finish();
  prefetches.clear();
}

void TextureCache::removeTextureForKey(const std::string& key) {
  if (textures.erase(key) == 0) textures.erase(keyFor(key));
}

}  // namespace engine
