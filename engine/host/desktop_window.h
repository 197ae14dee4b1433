// The desktop host's window: SDL2 with a GL ES 2.0 context (through EGL on X11, so the same
// Mesa driver renders as in the headless host), and the translation of its input:
//   left mouse button   finger 0          right mouse button   finger 1
//   Escape              back key          Backspace            back key, or deletes a character
//                                                              when a text field is attached
//   Return              ends text entry   typed text           into the attached text field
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
