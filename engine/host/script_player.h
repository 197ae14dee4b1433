// Plays an input script into the running game, one step before every frame: touches through
// TouchInput, the back key through KeyInput, text through the attached text field; `shot`
// requests a screenshot of the frame that follows; `until` polls the running scene and the
// custom events heard. One input event a frame at most, so each touch phase gets its own frame.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/host/input_script.h"
#include "engine/input/touch_input.h"

namespace engine {

class EventListenerCustom;

class ScriptPlayer {
 public:
  explicit ScriptPlayer(InputScript script);
  ~ScriptPlayer();
  ScriptPlayer(const ScriptPlayer&) = delete;
  ScriptPlayer& operator=(const ScriptPlayer&) = delete;

  // Listens for the custom events the script waits for; call once the director exists.
  void start();
  // Runs commands before a frame; clock is the seconds the host has run so far.
  void step(double clock);
  // With a real clock (seconds, any origin), an `until` also waits that long in real time
  // before it times out. A fixed-step run's game time can race far ahead of the moment a
  // picture decoded or an answer fetched on another thread arrives; the wait for it should
  // not fail on a busy machine for that. Null (the default) counts game time only.
  void setRealClock(std::function<double()> clock);
  // Shots asked for since the last call (file names as written in the script).
  std::vector<std::string> takeShots();
  bool hasShotsWaiting() const { return !shots.empty(); }

  bool isFinished() const { return index >= script.getCommands().size(); }
  bool wantsQuit() const { return quit; }
  // "FILE:LINE: ..." when an until timed out.
  bool hasFailed() const { return !failure.empty(); }
  const std::string& getFailure() const { return failure; }

  // The class name the trace and `until scene` use for the running scene.
  static std::string runningSceneName();

 private:
  struct HeardEvent {
    std::string name;
    std::string payload;
    bool hasPayload = false;
    float number = 0;
    bool isNumber = false;
  };
  void advance();
  bool eventHeard(const ScriptCommand& command) const;

  InputScript script;
  size_t index = 0;
  int phase = 0;
  double commandStart = 0;
  double commandStartReal = 0;
  std::function<double()> realClock;
  bool started = false;
  bool quit = false;
  std::string failure;
  std::vector<std::string> shots;
  std::vector<HeardEvent> events;
  size_t previousEventMark = 0;
  size_t currentEventMark = 0;
  std::vector<EventListenerCustom*> listeners;
  TouchInput touches;
};

}  // namespace engine
