// Which GL context is current, as far as the engine's objects need to know: whether one is
// current at all (so textures and programs can defer their GL work) and a generation number
// that changes with every new context (so an object made in an older, destroyed context knows
// its GL name is gone). The EGL context and the desktop window report here.
#pragma once

#include <functional>

namespace engine {

class GLUploadThread;

class GLContextState {
 public:
  // A context became current (isNew: a new context, not the same one made current again).
  static void contextMadeCurrent(bool isNew);
  static void contextReleased();
  // A context still being made on another thread (EglContext::start). The first question about
  // the current context asked on the thread that registered it runs `complete`, which waits for
  // the context and makes it current there; other threads never wait. So the first texture or
  // program that needs GL is where the driver's start-up is waited for, not the launch's start.
  static void setPendingContext(std::function<void()> complete);
  static bool hasCurrentContext();
  // A context registered with setPendingContext is still to be completed; asks without
  // completing it.
  static bool isContextPending();
  static unsigned generation();
  // The thread whose context shares objects with the current one, for uploads beside the
  // drawing (gl_upload_thread.h); null where there is none. Set by whoever made it.
  static GLUploadThread* uploadThread();
  static void setUploadThread(GLUploadThread* thread);
  // GL_OES_compressed_ETC1_RGB8_texture and friends, asked once per context.
  static bool hasExtension(const char* extension);
  // Treats an extension as absent (or present again): the way to run, on a GL that has it,
  // the code path for GLs that do not (the CPU decoding of ETC1, for one).
  static void setExtensionDisabled(const char* extension, bool disabled);
  // Whether ETC1 textures are handed to the GL compressed. Not on a GL without the extension,
  // and not on Mesa's software rasterizers either: llvmpipe takes them, but compiles a sampler
  // for them that costs some 50 ms at their first draw (never found in its shader cache) and
  // then decodes a block for every texel it samples, where decoding once on the CPU costs a
  // few milliseconds. setCompressedEtc1Forced(true) hands them over compressed wherever the
  // extension is there (for the tests of that path).
  static bool takesCompressedEtc1();
  // The same answer for the context current on the calling thread, whichever thread that is
  // (the upload thread's): asked of the GL each time, without the main thread's caches.
  static bool currentGLTakesCompressedEtc1();
  static void setCompressedEtc1Forced(bool forced);

 private:
  static bool isSoftwareRasterizer(const char* renderer);
};

}  // namespace engine
