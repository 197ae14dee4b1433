// The director: the scene stack, the frame loop and the engine's per-frame services
// (scheduler, action manager, event dispatcher, main-thread task queue).
//
// One frame (mainLoop): take the frame time (fixed or measured), run the tasks handed over
// from other threads, apply a pending scene switch, run the scheduler (actions first), draw
// the running scene, drain the autorelease pool. Scene switches asked for during a frame
// take effect at the start of the next one.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref_ptr.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

class Director {
 public:
  static Director* getInstance();
  // The director if it exists, without creating it (for destructors running at exit).
  static Director* peekInstance();
  // Tears down scenes, timers, actions and listeners; the next getInstance() starts afresh.
  static void destroyInstance();

  // ---- scenes ----
  void runWithScene(Scene* scene);
  void replaceScene(Scene* scene);
  void pushScene(Scene* scene);
  void popScene();
  void popToRootScene() { popToSceneStackLevel(1); }
  // Pops until `level` scenes remain; level 0 ends the application.
  void popToSceneStackLevel(int level);
  Scene* getRunningScene() const { return runningScene.get(); }
  size_t getSceneStackSize() const { return sceneStack.size(); }
  // End the application: the host leaves its loop after the current frame and exits with
  // `status` (an application that finds its own command line wrong at launch passes 2).
  void end(int status = 0);
  bool isEnding() const { return ending; }
  int getExitStatus() const { return exitStatus; }

  // ---- view ----
  // Set by the host. The game uses no design resolution, so points are pixels.
  void setWinSize(const Size& size) { winSize = size; }
  const Size& getWinSize() const { return winSize; }
  Size getVisibleSize() const { return winSize; }
  Vec2 getVisibleOrigin() const { return {0, 0}; }
  // Screen dots per inch, set by the host (the display's own on the desktop, a fixed value
  // headless), so that a gesture measured in inches means the same on every screen.
  static constexpr float DEFAULT_DPI = 160.0f;
  void setScreenDpi(float dpi) { screenDpi = dpi > 0 ? dpi : DEFAULT_DPI; }
  float getScreenDpi() const { return screenDpi; }

  // ---- frame loop ----
  void setAnimationInterval(double seconds) { animationInterval = seconds; }
  double getAnimationInterval() const { return animationInterval; }
  // Each frame advances exactly one animation interval, however long it really took.
  void setFixedStep(bool fixed) { fixedStep = fixed; }
  bool isFixedStep() const { return fixedStep; }
  // Stops and restarts the frame loop (the application going to the background and back).
  void stopAnimation();
  void startAnimation();
  bool isAnimating() const { return animating; }
  // Freezes game time: timers and actions get no time while paused; drawing goes on.
  void pause() { paused = true; }
  void resume() { paused = false; }
  bool isPaused() const { return paused; }
  void setDisplayStats(bool on) { displayStats = on; }
  bool isDisplayStats() const { return displayStats; }

  // Runs one frame; the host calls it at the animation interval.
  void mainLoop();
  float getDeltaTime() const { return deltaTime; }
  double getTotalTime() const { return totalTime; }
  uint64_t getTotalFrames() const { return totalFrames; }

  // Thread safe: fn runs on the main thread at the start of the next frame.
  void runOnMainThread(std::function<void()> fn);

  Scheduler& getScheduler() { return *scheduler; }
  ActionManager& getActionManager() { return *actionManager; }
  EventDispatcher& getEventDispatcher() { return *eventDispatcher; }
  void setRenderer(Renderer* r);
  Renderer& getRenderer() { return *renderer; }
  // Hooks the host adds around each frame (audio backends, frame statistics).
  void addFrameHook(std::function<void(float dt)> hook) { frameHooks.push_back(std::move(hook)); }
  // Hooks run at the end of a frame in which a scene left the stack for good, after the frame's
  // autorelease pool was drained, so that what only that scene used is free by then (the host
  // lets the texture cache drop what nothing shows any more).
  void addSceneEndedHook(std::function<void()> hook) { sceneEndedHooks.push_back(std::move(hook)); }

 private:
  enum class SwitchOp { None, Run, Replace, Push, Pop, PopTo };
  Director();
  ~Director();
  void computeDeltaTime();
  void drainMainThreadTasks();
  void applyPendingSwitch();
  void traceScene(const char* op);

  std::unique_ptr<Scheduler> scheduler;
  std::unique_ptr<ActionManager> actionManager;
  std::unique_ptr<EventDispatcher> eventDispatcher;
  std::unique_ptr<Renderer> nullRenderer;
  Renderer* renderer = nullptr;

  std::vector<RefPtr<Scene>> sceneStack;
  RefPtr<Scene> runningScene;
  struct PendingSwitch {
    SwitchOp op = SwitchOp::None;
    RefPtr<Scene> scene;
    int level = 0;
  };
  std::vector<PendingSwitch> pendingSwitches;

  Size winSize{960, 640};
  float screenDpi = DEFAULT_DPI;
  double animationInterval = 1.0 / 60.0;
  bool fixedStep = false;
  bool animating = true;
  bool paused = false;
  bool ending = false;
  int exitStatus = 0;
  bool displayStats = false;
  // The first scene is made outside any frame, at the time of the frame that shows it, so
  // that frame gives its timers and actions no time.
  bool nextDeltaTimeZero = false;
  float deltaTime = 0;
  double frameTime = 0;  // deltaTime before rounding to float, so virtual time stays exact
  double totalTime = 0;
  uint64_t totalFrames = 0;
  bool haveLastFrame = false;
  std::chrono::steady_clock::time_point lastFrame;

  std::mutex tasksMutex;
  std::vector<std::function<void()>> tasks;
  std::vector<std::function<void(float)>> frameHooks;
  std::vector<std::function<void()>> sceneEndedHooks;
  bool sceneEnded = false;
};

}  // namespace engine
