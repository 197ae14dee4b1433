// The desktop host's window: SDL2 with a GL ES 2.0 context (through EGL on X11, so the same
// Mesa driver renders as in the headless host), and the translation of its input:
//   left mouse button   finger 0          right mouse button   finger 1
//   Escape              back key          Backspace            back key, or deletes a character
//                                                              when a text field is attached
//   Right, Enter        remote select     Left                 remote left ("appleTV" 11 / 100,
//                                                              remote_keys.h)
//   Return              ends text entry while a text field is attached; typed text goes into it
//   focus lost / gained background / foreground of the application
// SDL headers stay in the .cpp.
#pragma once

#include <memory>
#include <string>

#include "engine/core/application.h"

namespace engine {

class DesktopWindow {
 public:
  // Null with a one-line reason in *error.
  static std::unique_ptr<DesktopWindow> create(const std::string& title, int width, int height,
                                               const SurfaceAttributes& attributes, bool vsync,
                                               std::string* error);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Handles pending events; false once the window was closed.
  bool pollEvents(Application& app);
  void swapBuffers();
  // The dots per inch SDL reports for the window's display; 0 when it cannot tell.
  float getDisplayDpi() const;

 private:
  DesktopWindow() = default;
  void* window = nullptr;
  void* context = nullptr;
  int height = 0;
  bool leftDown = false;
  bool rightDown = false;
  bool focused = true;
  struct Touches;
  std::unique_ptr<Touches> touches;
};

}  // namespace engine
