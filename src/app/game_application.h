// GameApplication: the one application object of the game. The host makes it and calls its
// hooks: the surface attributes before the GL surface exists, the launch once the engine is up,
// and the background / foreground pair.
//
// The launch, in this order: the window (the host has already made one), the random seed, the
// frame interval, the screen metrics into Parameters (and the trace's "launch" record), the
// four shared sprite sheets, the three gradient shader programs, the intro scene, the
// analytics session, and the intro as the first scene. Nothing it loads is checked: a missing
// sheet or shader stays absent and the launch still succeeds.
#pragma once

#include "engine/core/application.h"

class GameApplication : public engine::Application {
 public:
  GameApplication() = default;
  // Ends the analytics session the launch opened.
  ~GameApplication() override;

  bool applicationDidFinishLaunching() override;
  // Stops the frame loop, then pauses every sound.
  void applicationDidEnterBackground() override;
  // Restarts the frame loop, then resumes every sound.
  void applicationWillEnterForeground() override;
  // 8 bits a colour channel and alpha, 24-bit depth, 8-bit stencil.
  engine::SurfaceAttributes surfaceAttributes() override;

 private:
  // Into Parameters, with the trace's "launch" record.
  static void computeMetrics();
  static void loadSpriteSheets();
  static void loadShaderPrograms();
};
