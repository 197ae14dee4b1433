// A texture: its pixel size, format, whether its colours are premultiplied by alpha, and the GL
// texture object.
//
// Pixels given before a GL context is current are kept on the CPU and uploaded the first time
// the texture is bound (getName), so textures can be made while nothing draws (tests with the
// null renderer, loading before the host has a context). After the upload the CPU copy is
// dropped. ETC1 data is uploaded compressed when the GL offers GL_OES_compressed_ETC1_RGB8_texture
// and decoded on the CPU otherwise. Textures use linear filtering and clamp to edge by default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/render/image.h"

namespace engine {

class Texture2D : public Ref {
 public:
  // A blank (transparent) RGBA texture of this size.
  static Texture2D* create(int pixelsWide, int pixelsHigh);
  // Pixels rows top first: RGBA8888 4 bytes, RGB888 3 bytes, A8 1 byte a pixel.
  static Texture2D* createWithData(const void* data, size_t size, PixelFormat format,
                                   int pixelsWide, int pixelsHigh, bool premultiplied);
  static Texture2D* createWithImage(Image* image);
  // Takes the image's pixels instead of copying them (the image is left empty): a decoded sheet
  // is 16 MB that would otherwise be copied once more before the GL copies it.
  static Texture2D* createTakingImage(Image& image);
  // The same for an ETC1 image whose blocks were also decoded to RGBA rows already (off the
  // main thread): a GL that is given ETC1 decoded takes those rows instead of decoding again.
  static Texture2D* createTakingImage(Image& image, std::vector<uint8_t> etc1AsRGBA);
  // createTakingImage, uploaded on the GL upload thread where there is one (see
  // gl_upload_thread.h) instead of on this thread: the GL object is waited for when the texture
  // is first drawn or changed. Not for ETC1, whose form the drawing GL decides.
  static Texture2D* createTakingImageUploadedAside(Image& image);
  // The upload thread's work for these pixels (its GL object, made and complete), for a caller
  // that posts it before the texture exists (TextureCache's prefetch); the pixels must stay
  // where they are until it has run. ETC1 needs its rows decoded to RGBA as well, which are
  // what a software rasterizer is given (see GLContextState::takesCompressedEtc1).
  static std::function<unsigned()> uploadJob(const uint8_t* pixels, size_t size, PixelFormat format,
                                             int pixelsWide, int pixelsHigh,
                                             const uint8_t* etc1AsRGBA, bool antiAliased);
  // A texture of the image (and the RGBA rows of ETC1) whose upload `uploadJob` gave to the
  // upload thread as `upload`; as createTakingImageUploadedAside from there on.
  static Texture2D* createTakingImageUploadedBy(Image& image, std::vector<uint8_t> etc1AsRGBA,
                                                std::shared_future<unsigned> upload);
  // Takes back the GL objects of uploads made aside that have finished, and frees the pixels
  // they kept: a sheet that is never drawn would otherwise keep its decoded copy for the run.
  // Main thread; cheap when nothing is waiting.
  static void collectUploadsAside();
  // Decodes the file (search paths) and makes a texture; null with a diagnostic on failure.
  static Texture2D* createWithFile(const std::string& path);
  ~Texture2D() override;

  bool initWithData(const void* data, size_t size, PixelFormat format, int pixelsWide,
                    int pixelsHigh, bool premultiplied);
  bool initWithImage(Image* image);
  bool initWithPixels(std::vector<uint8_t> pixels, PixelFormat format, int pixelsWide,
                      int pixelsHigh, bool premultiplied);
  // Replaces a rectangle of an RGBA8888 or A8 texture (glyph atlases); rows top first.
  void updateWithData(const void* data, int x, int y, int w, int h);

  int getPixelsWide() const { return width; }
  int getPixelsHigh() const { return height; }
  Size getContentSize() const {
    return Size(static_cast<float>(width), static_cast<float>(height));
  }
  PixelFormat getPixelFormat() const { return format; }
  bool hasPremultipliedAlpha() const { return premultiplied; }
  // Nearest-neighbour sampling (pixel art, exact tests) or linear (the default).
  void setAliasTexParameters();
  void setAntiAliasTexParameters();
  bool isAntiAliased() const { return antiAliased; }
  // Bytes of pixels still kept on the CPU side, waiting to be uploaded (0 once the GL has them).
  size_t getHeldPixelBytes() const { return pending.capacity() + pendingEtc1AsRGBA.capacity(); }

  // The GL texture object; uploads pending pixels first. Needs a current GL context.
  unsigned getName();
  // Makes the texture the GL object of a render target (the render texture owns the storage).
  void adoptGLName(unsigned glName, int pixelsWide, int pixelsHigh, bool isPremultiplied);

  // Changes whenever the pixels or the sampling change (unique across all textures), so a frame
  // that samples the texture is known to differ from the last one.
  uint64_t getContentVersion() const { return contentVersion; }
  // For whoever draws into the GL object directly (render textures).
  void markContentChanged();
  // True when every texel is opaque by its format (RGB, ETC1): drawing it at full opacity needs
  // no blending.
  bool isOpaqueFormat() const;

 protected:
  Texture2D() = default;

 private:
  void upload();
  void applyFilter();
  // Hands the pending pixels to the upload thread; false when there is none.
  bool postUploadAside();
  // Waits for an upload on the upload thread and takes its GL object; when that thread had no
  // context, the pixels are still here and upload() takes them.
  void finishUploadAside();

  int width = 0;
  int height = 0;
  PixelFormat format = PixelFormat::RGBA8888;
  bool premultiplied = false;
  bool antiAliased = true;
  bool filterDirty = false;
  unsigned name = 0;
  unsigned contextGeneration = 0;               // the context the GL object belongs to
  std::vector<uint8_t> pending;                 // pixels not uploaded yet
  std::vector<uint8_t> pendingEtc1AsRGBA;       // ETC1 pending, decoded already (may be empty)
  std::shared_future<unsigned> uploadingAside;  // valid while the upload thread has `pending`
  uint64_t contentVersion = 0;
};

}  // namespace engine
