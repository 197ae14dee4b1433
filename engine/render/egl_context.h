// A headless GL ES 2.0 context: EGL on Mesa's surfaceless platform
// (EGL_PLATFORM_SURFACELESS_MESA), no window and no display server, rendering into a
// framebuffer object with RGBA8 colour and 24-bit depth + 8-bit stencil. The host uses it with
// --headless and the rendering tests use it to draw offscreen.
//
// The context is made current on the calling thread when created. Destroying it invalidates
// every GL object made in it; textures and programs notice and are made again where they can
// (see gl_context_state.h).
#pragma once

#include <memory>
#include <string>

namespace engine {

class EglContext {
 public:
  // Null and a one-line reason in *error when EGL or the surfaceless platform is unavailable.
  static std::unique_ptr<EglContext> create(int width, int height, std::string* error = nullptr);
  ~EglContext();
  EglContext(const EglContext&) = delete;
  EglContext& operator=(const EglContext&) = delete;

  bool makeCurrent();
  // Reallocates the framebuffer's storage.
  void resize(int width, int height);
  // What the renderer draws into.
  unsigned getFramebuffer() const { return fbo; }
  int getWidth() const { return width; }
  int getHeight() const { return height; }
  // "vendor / renderer / version" of the GL, for logs.
  std::string describe() const;

 private:
  EglContext() = default;
  void allocateStorage();

  void* display = nullptr;
  void* context = nullptr;
  unsigned fbo = 0;
  unsigned colorBuffer = 0;
  unsigned depthBuffer = 0;
  int width = 0;
  int height = 0;
};

}  // namespace engine
