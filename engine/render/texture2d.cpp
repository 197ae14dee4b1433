#include "engine/render/texture2d.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>

#include "engine/core/log.h"
#include "engine/render/etc1_expand.h"
#include "engine/render/gl_context_state.h"
#include "engine/render/gl_upload_thread.h"

namespace engine {

namespace {
std::vector<Texture2D*>& uploadsAside();

// Waits for an upload made aside; one still held back is let go first, or the wait would be
// for ever (gl_upload_thread.h).
unsigned takeUploadAside(std::shared_future<unsigned>& upload) {
  if (upload.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    if (GLUploadThread* thread = GLContextState::uploadThread()) thread->release();
  return upload.get();
}

size_t dataSize(PixelFormat format, int w, int h) {
  if (format == PixelFormat::ETC1) return size_t(w / 4) * size_t(h / 4) * 8;
  return size_t(w) * size_t(h) * bytesPerPixel(format);
}

GLenum glFormat(PixelFormat format) {
  switch (format) {
    case PixelFormat::RGB888:
      return GL_RGB;
    case PixelFormat::A8:
      return GL_ALPHA;
    default:
      return GL_RGBA;
  }
}

// GL's first row is the bottom one; ours is the top one. The renderer's texture coordinates
// take this into account (v = 0 at the top row), so pixels are uploaded as they are.
}  // namespace

Texture2D* Texture2D::create(int pixelsWide, int pixelsHigh) {
  std::vector<uint8_t> blank(size_t(std::max(pixelsWide, 0)) * size_t(std::max(pixelsHigh, 0)) * 4);
  return createWithData(blank.data(), blank.size(), PixelFormat::RGBA8888, pixelsWide, pixelsHigh,
                        true);
}

Texture2D* Texture2D::createWithData(const void* data, size_t size, PixelFormat format,
                                     int pixelsWide, int pixelsHigh, bool premultiplied) {
  auto* texture = new Texture2D();
  return autoreleaseIf(
      texture, texture->initWithData(data, size, format, pixelsWide, pixelsHigh, premultiplied));
}

Texture2D* Texture2D::createWithImage(Image* image) {
  auto* texture = new Texture2D();
  return autoreleaseIf(texture, texture->initWithImage(image));
}

Texture2D* Texture2D::createTakingImage(Image& image) {
  return createTakingImage(image, {});
}

Texture2D* Texture2D::createTakingImage(Image& image, std::vector<uint8_t> etc1AsRGBA) {
  auto* texture = new Texture2D();
  const int w = image.getWidth(), h = image.getHeight();
  const PixelFormat f = image.getPixelFormat();
  const bool isPremultiplied = image.hasPremultipliedAlpha();
  if (f == PixelFormat::ETC1 && etc1AsRGBA.size() == size_t(w) * size_t(h) * 4)
    texture->pendingEtc1AsRGBA = std::move(etc1AsRGBA);
  return autoreleaseIf(
      texture, w > 0 && texture->initWithPixels(image.takeData(), f, w, h, isPremultiplied));
}

Texture2D* Texture2D::createTakingImageUploadedAside(Image& image) {
  auto* texture = new Texture2D();
  const int w = image.getWidth(), h = image.getHeight();
  const PixelFormat f = image.getPixelFormat();
  if (w <= 0 || f == PixelFormat::ETC1 || !GLContextState::uploadThread()) {
    texture->release();
    return createTakingImage(image);
  }
  const bool isPremultiplied = image.hasPremultipliedAlpha();
  std::vector<uint8_t> pixels = image.takeData();
  if (pixels.size() < dataSize(f, w, h)) {
    Log::diagnosticf("texture", "pixel data does not match %dx%d", w, h);
    texture->release();
    return nullptr;
  }
  texture->width = w;
  texture->height = h;
  texture->format = f;
  texture->premultiplied = isPremultiplied;
  texture->pending = std::move(pixels);
  texture->pending.resize(dataSize(f, w, h));
  texture->markContentChanged();
  texture->postUploadAside();
  texture->autorelease();
  return texture;
}

Texture2D* Texture2D::createWithFile(const std::string& path) {
  // A picture decoded and uploaded here before the first frame (a lesson opened directly loads
  // a dozen sheets so) gains nothing from the sheets held back on the upload thread: they go
  // in now, and those done give back their decoded copies before another is decoded, rather
  // than all of them waiting beside these ones for the first frame.
  if (GLUploadThread* thread = GLContextState::uploadThread())
    if (!uploadsAside().empty()) thread->release();
  collectUploadsAside();
  Image image;
  if (!image.initWithImageFile(path)) return nullptr;
  // The image is this call's own: its pixels move into the texture instead of being copied.
  return createTakingImage(image);
}

namespace {
// Textures whose pixels went to the upload thread and have not been taken back yet; the main
// thread's own list (textures are made and dropped there).
std::vector<Texture2D*>& uploadsAside() {
  static std::vector<Texture2D*> textures;
  return textures;
}

void forgetUploadAside(Texture2D* texture) {
  auto& all = uploadsAside();
  all.erase(std::remove(all.begin(), all.end(), texture), all.end());
}
}  // namespace

void Texture2D::collectUploadsAside() {
  // Copied: finishing one removes it from the list.
  const std::vector<Texture2D*> waiting = uploadsAside();
  for (Texture2D* texture : waiting)
    if (texture->uploadingAside.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
      texture->finishUploadAside();
}

Texture2D::~Texture2D() {
  forgetUploadAside(this);
  if (uploadingAside.valid()) {
    // Made on the upload thread: deleted from here only when this thread's context is up.
    const unsigned made = takeUploadAside(uploadingAside);
    if (made && !GLContextState::isContextPending() && GLContextState::hasCurrentContext())
      glDeleteTextures(1, &made);
    return;
  }
  if (name && contextGeneration == GLContextState::generation() &&
      GLContextState::hasCurrentContext())
    glDeleteTextures(1, &name);
}

std::function<unsigned()> Texture2D::uploadJob(const uint8_t* pixels, size_t size, PixelFormat f,
                                               int w, int h, const uint8_t* etc1AsRGBA,
                                               bool isAntiAliased) {
  const GLint filter = isAntiAliased ? GL_LINEAR : GL_NEAREST;
  return [pixels, size, f, w, h, etc1AsRGBA, filter] {
    GLuint made = 0;
    glGenTextures(1, &made);
    glBindTexture(GL_TEXTURE_2D, made);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (f != PixelFormat::ETC1) {
      glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormat(f)), w, h, 0, glFormat(f),
                   GL_UNSIGNED_BYTE, pixels);
    } else if (!etc1AsRGBA || GLContextState::currentGLTakesCompressedEtc1()) {
      glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_ETC1_RGB8_OES, w, h, 0,
                             static_cast<GLsizei>(size), pixels);
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, etc1AsRGBA);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Complete before the drawing context may sample it.
    glFinish();
    return static_cast<unsigned>(made);
  };
}

bool Texture2D::postUploadAside() {
  GLUploadThread* thread = GLContextState::uploadThread();
  if (!thread || format == PixelFormat::ETC1) return false;
  // The upload thread reads `pending` until the future is ready; this thread leaves it alone
  // until then (finishUploadAside comes first wherever it is touched).
  uploadingAside = thread->post(
      uploadJob(pending.data(), pending.size(), format, width, height, nullptr, antiAliased));
  uploadsAside().push_back(this);
  return true;
}

Texture2D* Texture2D::createTakingImageUploadedBy(Image& image, std::vector<uint8_t> etc1AsRGBA,
                                                  std::shared_future<unsigned> upload) {
  auto* texture = new Texture2D();
  texture->width = image.getWidth();
  texture->height = image.getHeight();
  texture->format = image.getPixelFormat();
  texture->premultiplied = image.hasPremultipliedAlpha();
  // Moved, not copied: the upload thread may still be reading these very buffers.
  texture->pending = image.takeData();
  texture->pendingEtc1AsRGBA = std::move(etc1AsRGBA);
  texture->uploadingAside = std::move(upload);
  uploadsAside().push_back(texture);
  texture->markContentChanged();
  texture->autorelease();
  return texture;
}

void Texture2D::finishUploadAside() {
  if (!uploadingAside.valid()) return;
  const unsigned made = takeUploadAside(uploadingAside);
  uploadingAside = {};
  forgetUploadAside(this);
  if (!made) return;  // the thread had no context: `pending` is still here for upload()
  // The generation that counts is that of this thread's context, made current if it is not yet.
  GLContextState::hasCurrentContext();
  name = made;
  contextGeneration = GLContextState::generation();
  std::vector<uint8_t>().swap(pending);
  std::vector<uint8_t>().swap(pendingEtc1AsRGBA);
}

bool Texture2D::initWithData(const void* data, size_t size, PixelFormat f, int w, int h,
                             bool isPremultiplied) {
  if (w <= 0 || h <= 0 || !data || size < dataSize(f, w, h)) {
    Log::diagnosticf("texture", "pixel data does not match %dx%d", w, h);
    return false;
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  return initWithPixels(std::vector<uint8_t>(bytes, bytes + dataSize(f, w, h)), f, w, h,
                        isPremultiplied);
}

bool Texture2D::initWithPixels(std::vector<uint8_t> pixels, PixelFormat f, int w, int h,
                               bool isPremultiplied) {
  finishUploadAside();
  if (w <= 0 || h <= 0 || pixels.size() < dataSize(f, w, h)) {
    Log::diagnosticf("texture", "pixel data does not match %dx%d", w, h);
    return false;
  }
  width = w;
  height = h;
  format = f;
  premultiplied = isPremultiplied;
  pending = std::move(pixels);
  pending.resize(dataSize(f, w, h));
  markContentChanged();
  if (GLContextState::hasCurrentContext()) upload();
  return true;
}

bool Texture2D::initWithImage(Image* image) {
  if (!image || image->getWidth() <= 0) return false;
  return initWithData(image->getData().data(), image->getData().size(), image->getPixelFormat(),
                      image->getWidth(), image->getHeight(), image->hasPremultipliedAlpha());
}

void Texture2D::upload() {
  finishUploadAside();
  if (name && contextGeneration == GLContextState::generation()) return;
  if (pending.empty() && name) {
    // Made in a context that is gone and its pixels were dropped: it shows transparent now.
    Log::diagnosticf("texture", "GL context changed, %dx%d texture is lost", width, height);
  }
  name = 0;
  glGenTextures(1, &name);
  contextGeneration = GLContextState::generation();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (pending.empty()) pending.assign(dataSize(PixelFormat::RGBA8888, width, height), 0);
  if (format == PixelFormat::ETC1) {
    if (GLContextState::takesCompressedEtc1()) {
      glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_ETC1_RGB8_OES, width, height, 0,
                             static_cast<GLsizei>(pending.size()), pending.data());
    } else {
      // Still an opaque texture (format stays ETC1): every alpha decodes to 255.
      if (pendingEtc1AsRGBA.empty())
        pendingEtc1AsRGBA = decodeEtc1ToRGBA(pending.data(), width, height);
      const std::vector<uint8_t> rgba = std::move(pendingEtc1AsRGBA);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   rgba.data());
    }
  } else if (pending.size() >= dataSize(format, width, height)) {
    glTexImage2D(GL_TEXTURE_2D, 0, glFormat(format), width, height, 0, glFormat(format),
                 GL_UNSIGNED_BYTE, pending.data());
  } else {
    format = PixelFormat::RGBA8888;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pending.data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  filterDirty = true;
  applyFilter();
  // The GL holds the pixels now; later updates go straight to it.
  std::vector<uint8_t>().swap(pending);
  std::vector<uint8_t>().swap(pendingEtc1AsRGBA);
}

void Texture2D::applyFilter() {
  if (!filterDirty || !name) return;
  glBindTexture(GL_TEXTURE_2D, name);
  const GLint filter = antiAliased ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  filterDirty = false;
}

void Texture2D::updateWithData(const void* data, int x, int y, int w, int h) {
  if (!data || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > width || y + h > height) return;
  if (format != PixelFormat::RGBA8888 && format != PixelFormat::A8) return;
  const size_t bpp = bytesPerPixel(format);
  const auto* src = static_cast<const uint8_t*>(data);
  finishUploadAside();
  markContentChanged();
  if (!name || contextGeneration != GLContextState::generation()) {
    if (pending.empty()) pending.assign(dataSize(format, width, height), 0);
    for (int row = 0; row < h; ++row)
      std::memcpy(pending.data() + (size_t(y + row) * width + x) * bpp, src + size_t(row) * w * bpp,
                  size_t(w) * bpp);
    if (GLContextState::hasCurrentContext()) upload();
    return;
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, glFormat(format), GL_UNSIGNED_BYTE, src);
}

void Texture2D::setAliasTexParameters() {
  antiAliased = false;
  markContentChanged();
  filterDirty = true;
  if (GLContextState::hasCurrentContext()) applyFilter();
}

void Texture2D::setAntiAliasTexParameters() {
  antiAliased = true;
  markContentChanged();
  filterDirty = true;
  if (GLContextState::hasCurrentContext()) applyFilter();
}

unsigned Texture2D::getName() {
  if (!GLContextState::hasCurrentContext()) return 0;
  finishUploadAside();
  if (!name || contextGeneration != GLContextState::generation()) upload();
  applyFilter();
  return name;
}

void Texture2D::adoptGLName(unsigned glName, int w, int h, bool isPremultiplied) {
  finishUploadAside();
  name = glName;
  contextGeneration = GLContextState::generation();
  width = w;
  height = h;
  format = PixelFormat::RGBA8888;
  premultiplied = isPremultiplied;
  pending.clear();
  filterDirty = true;
  applyFilter();
  markContentChanged();
}

void Texture2D::markContentChanged() {
  // One counter for all textures: a texture made where a freed one lived still gets a new version.
  static std::atomic<uint64_t> versions{0};
  contentVersion = ++versions;
}

bool Texture2D::isOpaqueFormat() const {
  return format == PixelFormat::RGB888 || format == PixelFormat::ETC1;
}

}  // namespace engine
