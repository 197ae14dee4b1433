/*
 * Queues scene changes and applies them between frames, and drives the frame itself. The run,
 * replace, push and pop calls edit sceneStack at once, while runningScene stays on the scene being
 * shown until applyPendingSwitch moves it to the last one queued. Tasks from other threads pass
 * through a list guarded by tasksMutex; the rest of the state has no lock, so it must be used from
 * the thread that runs mainLoop.
 */
#include "engine/core/director.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/actions/action_manager.h"
#include "engine/core/autorelease_pool.h"
#include "engine/core/renderer.h"
#include "engine/core/scene.h"
#include "engine/core/scheduler.h"
#include "engine/input/event_dispatcher.h"
#include "engine/trace/trace.h"

namespace engine {

namespace {
Director* instance = nullptr;
// A measured frame longer than this (a debugger stop, a stalled disk) counts as this long,
// so animations do not jump to their end.
constexpr double MAX_FRAME_TIME = 0.25;

// typeid on a reference gives the dynamic type, so a subclass is reported under its own name.
// __cxa_demangle returns a malloc'ed buffer, hence free rather than delete, and if it fails the
// mangled name is used.
std::string demangledName(const Node& node) {
  const char* mangled = typeid(node).name();
  int status = 0;
  char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string result = status == 0 && readable ? readable : mangled;
  std::free(readable);
  return result;
}

// The scene's main layer names the screen in the trace; a bare scene names itself.
std::string sceneName(const Scene* scene) {
  if (!scene) return "";
  if (!scene->getChildren().empty()) return demangledName(*scene->getChildren().front());
  return demangledName(*scene);
}
}  // namespace

Director* Director::getInstance() {
  if (!instance) instance = new Director();
  return instance;
}

Director* Director::peekInstance() {
  return instance;
}

void Director::destroyInstance() {
  if (!instance) return;
  Director* director = instance;
  // The scene exits and is cleaned up while the director is still reachable, because Node::onExit
  // and Node::cleanup go through getInstance(), which would otherwise build a new director.
  if (director->runningScene) {
    if (director->runningScene->isRunning()) director->runningScene->onExit();
    director->runningScene->cleanup();
  }
  for (auto& scene : director->sceneStack)
    scene->cleanup();
  director->pendingSwitches.clear();
  director->runningScene.reset();
  director->sceneStack.clear();
  AutoreleasePool::getInstance().clear();
  director->actionManager->removeAllActions();
  director->scheduler->unscheduleAll();
  // Nodes still alive in the pool's last release may ask for the director: keep it until here.
  instance = nullptr;
  // With instance already null, a node freed by this delete gets nothing from peekInstance() and
  // does not touch managers that are being destroyed.
  delete director;
}

Director::Director()
    : scheduler(std::make_unique<Scheduler>()),
      actionManager(std::make_unique<ActionManager>()),
      eventDispatcher(std::make_unique<EventDispatcher>()),
      nullRenderer(std::make_unique<NullRenderer>()),
      renderer(nullRenderer.get()) {
  // Actions advance as one more client of the scheduler, so they share its step and stop with it
  // while the director is paused. The raw pointer is good for as long as the callback can run,
  // since the director owns both objects.
  ActionManager* actions = actionManager.get();
  scheduler->scheduleUpdate(actions, Scheduler::PRIORITY_SYSTEM, false,
                            [actions](float dt) { actions->update(dt); });
}

Director::~Director() = default;

void Director::setRenderer(Renderer* r) {
  // The null renderer stands in for a missing one, so mainLoop can draw without a check. The
  // director does not own r; the caller must keep it alive while it is set.
  renderer = r ? r : nullRenderer.get();
}

// ---- scenes ----

void Director::runWithScene(Scene* scene) {
  if (!scene) return;
  if (!sceneStack.empty()) {
    replaceScene(scene);
    return;
  }
  sceneStack.emplace_back(scene);
  pendingSwitches.push_back({SwitchOp::Run, RefPtr<Scene>(scene), 0});
  nextDeltaTimeZero = true;
}

void Director::replaceScene(Scene* scene) {
  if (!scene) return;
  if (sceneStack.empty()) {
    runWithScene(scene);
    return;
  }
  // runningScene still holds the scene on screen, so overwriting its stack entry does not free it
  // in the middle of a frame.
  sceneStack.back() = scene;
  pendingSwitches.push_back({SwitchOp::Replace, RefPtr<Scene>(scene), 0});
}

void Director::pushScene(Scene* scene) {
  if (!scene) return;
  sceneStack.emplace_back(scene);
  pendingSwitches.push_back({SwitchOp::Push, RefPtr<Scene>(scene), 0});
}

void Director::popScene() {
  if (sceneStack.empty()) return;
  sceneStack.pop_back();
  // Popping the last scene queues no switch: runningScene stays as it is until the host leaves its
  // loop.
  if (sceneStack.empty()) {
    end();
    return;
  }
  pendingSwitches.push_back({SwitchOp::Pop, sceneStack.back(), 0});
}

void Director::popToSceneStackLevel(int level) {
  if (level <= 0) {
    end();
    return;
  }
  // With four scenes and level 2, the top two are dropped and the second becomes the target; a
  // level of 4 or more changes nothing.
  if (static_cast<size_t>(level) >= sceneStack.size()) return;
  sceneStack.resize(static_cast<size_t>(level));
  pendingSwitches.push_back({SwitchOp::PopTo, sceneStack.back(), level});
}

void Director::end(int status) {
  ending = true;
  exitStatus = status;
}

void Director::traceScene(const char* op) {
  Trace::getInstance().write(
      "scene",
      {{"op", op}, {"scene", sceneName(runningScene.get())}, {"depth", sceneStack.size()}});
}

void Director::applyPendingSwitch() {
  if (pendingSwitches.empty()) return;
  std::vector<PendingSwitch> switches;
  // Taking the queue first lets onExit and onEnter ask for further switches, which land in the
  // emptied list and wait for the next frame.
  switches.swap(pendingSwitches);
  RefPtr<Scene> next = switches.back().scene;
  // Only the last request decides what is entered. A push and a pop in the same frame end on the
  // scene already running, which then neither exits nor enters again.
  if (next != runningScene) {
    RefPtr<Scene> previous = runningScene;
    if (previous && previous->isRunning()) previous->onExit();
    bool stillStacked = false;
    for (auto& s : sceneStack)
      stillStacked = stillStacked || s == previous;
    // A scene that left the stack is done for good; a covered one only waits.
    if (previous && !stillStacked) previous->cleanup();
    // Set before onEnter, so that getRunningScene() called from an enter hook already gives the
    // new scene.
    runningScene = next;
    if (!next->isRunning()) next->onEnter();
  }
  // Indexed by the value of SwitchOp, so the two lists must keep the same order. Each request gets
  // its own trace line, but all of them name the final scene and depth.
  static const char* names[] = {"", "run", "replace", "push", "pop", "popTo"};
  for (const PendingSwitch& s : switches) {
    traceScene(names[static_cast<int>(s.op)]);
    if (s.op == SwitchOp::Replace || s.op == SwitchOp::Pop || s.op == SwitchOp::PopTo)
      sceneEnded = true;
  }
}

// ---- frame loop ----

void Director::stopAnimation() {
  animating = false;
}

void Director::startAnimation() {
  animating = true;
  // The time spent stopped is not frame time.
  haveLastFrame = false;
}

void Director::computeDeltaTime() {
  if (fixedStep) {
    frameTime = animationInterval;
    deltaTime = static_cast<float>(frameTime);
    return;
  }
  // The first measured frame has no predecessor and counts as one animation interval. A stall of 2
  // seconds is cut to 0.25.
  const auto now = std::chrono::steady_clock::now();
  double seconds =
      haveLastFrame ? std::chrono::duration<double>(now - lastFrame).count() : animationInterval;
  lastFrame = now;
  haveLastFrame = true;
  if (seconds > MAX_FRAME_TIME) seconds = MAX_FRAME_TIME;
  if (seconds < 0) seconds = 0;
  frameTime = seconds;
  deltaTime = static_cast<float>(seconds);
}

void Director::runOnMainThread(std::function<void()> fn) {
  std::lock_guard lock(tasksMutex);
  tasks.push_back(std::move(fn));
}

void Director::drainMainThreadTasks() {
  // The tasks run after the lock is released, so a task may itself call runOnMainThread without
  // deadlock; what it adds waits for the next drain.
  std::vector<std::function<void()>> ready;
  {
    std::lock_guard lock(tasksMutex);
    ready.swap(tasks);
  }
  for (auto& task : ready)
    task();
}

void Director::mainLoop() {
  // While stopped, handed-over tasks still run, but no time passes and nothing is switched or
  // drawn.
  if (!animating) {
    drainMainThreadTasks();
    return;
  }
  computeDeltaTime();
  // Frame n happens at the time the frames before it have added up to: what it schedules
  // with a delay d fires in the frame stamped exactly d later.
  Trace::getInstance().setClock(totalTime, totalFrames);

  // Tasks come before the switch, so a scene change asked for by a task takes effect in this same
  // frame.
  drainMainThreadTasks();
  applyPendingSwitch();
  const float step = paused || nextDeltaTimeZero ? 0.0f : deltaTime;
  nextDeltaTimeZero = false;
  if (!paused) scheduler->update(step);
  for (auto& hook : frameHooks)
    hook(step);

  renderer->beginFrame();
  if (runningScene) renderer->render(*runningScene);
  renderer->endFrame();

  AutoreleasePool::getInstance().clear();
  if (sceneEnded) {
    sceneEnded = false;
    for (auto& hook : sceneEndedHooks)
      hook();
  }
  // Uses frameTime, not step, so a frame whose step was forced to zero still moves the clock: at a
  // fixed 1/60 the first frame is stamped 0 and the second 1/60.
  if (!paused) totalTime += frameTime;
  ++totalFrames;
}

}  // namespace engine
