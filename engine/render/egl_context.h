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
#include <thread>

namespace engine {

class GLUploadThread;

class EglContext {
 public:
  // Null and a one-line reason in *error when EGL or the surfaceless platform is unavailable.
  static std::unique_ptr<EglContext> create(int width, int height, std::string* error = nullptr);
  // The same context, begun on a helper thread: loading the GL driver is the slowest part of a
  // launch and the first work of a launch needs no GL. It is made current on the calling thread
  // by finishStart(), which GLContextState calls for the first engine object that needs GL on
  // this thread (see gl_context_state.h); until then no context is current here.
  // It also starts an upload thread (gl_upload_thread.h) with a second context sharing this
  // one's objects, registered with GLContextState for the life of this object.
  static std::unique_ptr<EglContext> start(int width, int height);
  // Waits for the helper and makes the context current on this thread. False with the reason
  // in *error when it could not be made; a later call gives the same answer.
  bool finishStart(std::string* error = nullptr);
  ~EglContext();
  EglContext(const EglContext&) = delete;
  EglContext& operator=(const EglContext&) = delete;

  bool makeCurrent();
  // Ends the upload thread and its context once the driver has started, no prefetch can still
  // post to it and every upload posted has finished; a no-op otherwise, or when there is none.
  // The thread only pays at the launch, and its context holds some 20 MB of the driver's for as
  // long as it lives. Later uploads are made on the drawing thread. Cheap: call it every frame.
  void retireUploadThreadWhenIdle();
  bool hasUploadThread() const { return uploader != nullptr; }
  // Until releaseUploadsAside(), only uploads the next frame needs first (the prefetched
  // intro) run on the upload thread; the others wait, so that they do not hold the first
  // frame up (see gl_upload_thread.h). A texture drawn meanwhile lets its upload go.
  void holdUploadsAside();
  void releaseUploadsAside();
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
  // Display, driver and context: needs no current context, so any thread may do it.
  bool makeContext(std::string* error);
  // The rest, on the thread that will draw: current, then the framebuffer.
  bool bindHere(std::string* error);
  void allocateStorage();
  // On the upload thread: its own context, sharing this one's objects, made current there.
  bool makeUploadContext();
  void destroyUploadContext();
  // Waits for the uploads posted so far, then ends the thread and its context.
  void stopUploadThread();

  void* display = nullptr;
  void* context = nullptr;
  void* config = nullptr;
  void* uploadContext = nullptr;  // the upload thread's, used on that thread only
  std::unique_ptr<GLUploadThread> uploader;
  unsigned fbo = 0;
  unsigned colorBuffer = 0;
  unsigned depthBuffer = 0;
  int width = 0;
  int height = 0;
  std::thread starting;  // joinable while start() is making the context
  bool started = false;  // finishStart has run
  bool usable = false;
  std::string startError;
};

}  // namespace engine
