// The application base: the hooks the host calls at launch, when the application goes to
// the background and comes back, and at destruction. A game derives from it once.
#pragma once

namespace engine {

// What the rendering surface must offer (bits per channel, depth and stencil bits).
struct SurfaceAttributes {
  int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class Application {
 public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The one application object, or null before it is made.
  static Application* getInstance();

  // Asked before the rendering surface is made.
  virtual SurfaceAttributes surfaceAttributes() { return {}; }
  // Launching has finished: set up and run the first scene. False aborts the start.
  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() {}
  virtual void applicationWillEnterForeground() {}
};

}  // namespace engine
