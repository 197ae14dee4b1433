// Which GL context is current, as far as the engine's objects need to know: whether one is
// current at all (so textures and programs can defer their GL work) and a generation number
// that changes with every new context (so an object made in an older, destroyed context knows
// its GL name is gone). The EGL context and the desktop window report here.
#pragma once

namespace engine {

class GLContextState {
 public:
  // A context became current (isNew: a new context, not the same one made current again).
  static void contextMadeCurrent(bool isNew);
  static void contextReleased();
  static bool hasCurrentContext();
  static unsigned generation();
  // GL_OES_compressed_ETC1_RGB8_texture and friends, asked once per context.
  static bool hasExtension(const char* extension);
  // Treats an extension as absent (or present again): the way to run, on a GL that has it,
  // the code path for GLs that do not (the CPU decoding of ETC1, for one).
  static void setExtensionDisabled(const char* extension, bool disabled);
};

}  // namespace engine
