/*
 * Opens an SDL window with a GL ES context and turns SDL events into the engine's touch, key, text
 * and application calls. create starts SDL video, then makes the window, the context and the
 * keyboard handler, each step needing the one before or undoing it on failure. pollEvents empties
 * the event queue on each call; the button and focus flags live on between calls so that starts
 * and ends stay matched. The keyboard handler is set on TextInput as a whole, not per window, and
 * the destructor clears it.
 */
#include "engine/host/desktop_window.h"

#include <SDL2/SDL.h>

#include "engine/host/remote_keys.h"
#include "engine/input/key_input.h"
#include "engine/input/touch_input.h"
#include "engine/nodes/text_field_input.h"
#include "engine/render/gl_context_state.h"

namespace engine {

// Defined here so that the header needs no touch_input.h. The unique_ptr to it needs the complete
// type when it is destroyed, so the destructor has to stay in this file too.
struct DesktopWindow::Touches {
  TouchInput input;
};

std::unique_ptr<DesktopWindow> DesktopWindow::create(const std::string& title, int width,
                                                     int height, const SurfaceAttributes& a,
                                                     bool vsync, std::string* error) {
  // EGL on X11 gives the same GL ES driver path as the headless context.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = std::string("cannot start SDL video: ") + SDL_GetError();
    return nullptr;
  }
  // SDL uses these attributes when it makes the window and the context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.red);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.green);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blue);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alpha);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depth);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencil);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                        SDL_WINDOWPOS_UNDEFINED, width, height, SDL_WINDOW_OPENGL);
  if (!window) {
    if (error) *error = std::string("cannot open the window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    if (error) *error = std::string("cannot create a GL ES 2 context: ") + SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GL_MakeCurrent(window, context);
  SDL_GL_SetSwapInterval(vsync ? 1 : 0);
  GLContextState::contextMadeCurrent(true);
  std::unique_ptr<DesktopWindow> result(new DesktopWindow());
  result->window = window;
  result->context = context;
  result->height = height;
  result->touches = std::make_unique<Touches>();
  TextInput::setKeyboardHandler([](bool open) {
    if (open)
      SDL_StartTextInput();
    else
      SDL_StopTextInput();
  });
  // SDL can start with text input switched on. It stays off from here until the handler opens the
  // keyboard.
  SDL_StopTextInput();
  return result;
}

DesktopWindow::~DesktopWindow() {
  // Goes first, so that no keyboard request reaches SDL through this handler once video is shut
  // down.
  TextInput::setKeyboardHandler(nullptr);
  // The context is deleted before its window, the reverse of create, and the final call balances
  // the one SDL_InitSubSystem.
  if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
  GLContextState::contextReleased();
  if (window) SDL_DestroyWindow(static_cast<SDL_Window*>(window));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool DesktopWindow::pollEvents(Application& app) {
  SDL_Event event;
  bool open = true;
  // With a height of 640, a click at y 100 becomes 540. The height is the one passed to create.
  auto point = [this](int x, int y) {
    // SDL counts y down from the top; the engine counts it up from the bottom.
    return Vec2(static_cast<float>(x), static_cast<float>(height - y));
  };
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) {
          // The flag records that the finger is down, so motion without a button is ignored and a
          // release without a seen press does not end a touch.
          leftDown = true;
          touches->input.began(0, point(event.button.x, event.button.y));
        } else if (event.button.button == SDL_BUTTON_RIGHT) {
          rightDown = true;
          touches->input.began(1, point(event.button.x, event.button.y));
        }
        break;
      case SDL_MOUSEMOTION:
        if (leftDown) touches->input.moved(0, point(event.motion.x, event.motion.y));
        if (rightDown) touches->input.moved(1, point(event.motion.x, event.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && leftDown) {
          leftDown = false;
          touches->input.ended(0, point(event.button.x, event.button.y));
        } else if (event.button.button == SDL_BUTTON_RIGHT && rightDown) {
          rightDown = false;
          touches->input.ended(1, point(event.button.x, event.button.y));
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool down = event.type == SDL_KEYDOWN;
        const SDL_Keycode key = event.key.keysym.sym;
        // Looked up for each key event, since an earlier event in the same queue may have attached
        // or detached a field.
        const bool typing = TextInput::attachedField() != nullptr;
        // The order of the branches matters: while a field is attached, Backspace and Enter edit
        // its text, the arrows do nothing and Escape still acts as back. Repeats are not filtered
        // in these two branches, so holding Backspace goes on deleting.
        if (typing && down && key == SDLK_BACKSPACE) {
          TextInput::deleteBackward();
        } else if (typing && down && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) {
          TextInput::insertText("\n");
        } else if (!typing && (key == SDLK_RIGHT || key == SDLK_LEFT || key == SDLK_RETURN ||
                               key == SDLK_KP_ENTER)) {
          // A remote's buttons act once per press; holding the key does not repeat them.
          if (!down || event.key.repeat) break;
          RemoteKeys::press(key == SDLK_LEFT    ? EventKeyboard::KeyCode::KEY_LEFT_ARROW
                            : key == SDLK_RIGHT ? EventKeyboard::KeyCode::KEY_RIGHT_ARROW
                                                : EventKeyboard::KeyCode::KEY_ENTER);
        } else if (key == SDLK_ESCAPE || (key == SDLK_BACKSPACE && !typing)) {
          if (event.key.repeat) break;
          // Unlike the remote's buttons, back passes on both the press and the release.
          if (down)
            KeyInput::pressed(EventKeyboard::KeyCode::KEY_BACK);
          else
            KeyInput::released(EventKeyboard::KeyCode::KEY_BACK);
        }
        break;
      }
      case SDL_TEXTINPUT:
        // Characters come as text events of their own, in UTF-8 and with layout and modifiers
        // applied, so the key branches handle only Backspace and Enter for a field.
        if (TextInput::attachedField()) TextInput::insertText(event.text.text);
        break;
      case SDL_WINDOWEVENT:
        // The focused flag lets each change through once. It starts true, so gaining focus right
        // after opening does not send applicationWillEnterForeground without a background call
        // before it.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && focused) {
          focused = false;
          app.applicationDidEnterBackground();
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !focused) {
          focused = true;
          app.applicationWillEnterForeground();
        }
        break;
      default:
        break;
    }
  }
  return open;
}

float DesktopWindow::getDisplayDpi() const {
  const int display = SDL_GetWindowDisplayIndex(static_cast<SDL_Window*>(window));
  float diagonal = 0, horizontal = 0, vertical = 0;
  if (display < 0 || SDL_GetDisplayDPI(display, &diagonal, &horizontal, &vertical) != 0) return 0;
  // Drags are measured along both axes; the diagonal figure is the display's own average.
  return diagonal > 0 ? diagonal : horizontal;
}

void DesktopWindow::swapBuffers() {
  SDL_GL_SwapWindow(static_cast<SDL_Window*>(window));
}

}  // namespace engine
