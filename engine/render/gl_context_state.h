// Which GL context is current, as far as the engine's objects need to know: whether one is
// current at all (so textures and programs can defer their GL work) and a generation number
// that changes with every new context (so an object made in an older, destroyed context knows
// its GL name is gone). The EGL context and the desktop window report here.
#pragma once

#include <functional>

namespace engine {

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
  static unsigned generation();
  // GL_OES_compressed_ETC1_RGB8_texture and friends, asked once per context.
  static bool hasExtension(const char* extension);
  // Treats an extension as absent (or present again): the way to run, on a GL that has it,
  // the code path for GLs that do not (the CPU decoding of ETC1, for one).
  static void setExtensionDisabled(const char* extension, bool disabled);
};

}  // namespace engine
