/*
 * Plays a parsed script as a state machine that is stepped with the host's clock. step() works on
 * the command at index until one has to wait for a later frame; phase and started hold the
 * progress inside that command, and advance() resets both. The listeners registered by start()
 * append to events, which `until event` searches from a mark, so start() has to run before the
 * awaited events are posted. Once an `until` has filled failure, or quit is set, further steps do
 * nothing.
 */
#include "engine/host/script_player.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <typeinfo>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/host/remote_keys.h"
#include "engine/input/event_custom.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener_custom.h"
#include "engine/input/key_input.h"
#include "engine/nodes/text_field_input.h"

namespace engine {

namespace {
// Frame times add up in floating point; a wait of 0.5 s must end on the 30th frame, not the 31st.
constexpr double CLOCK_EPSILON = 1e-6;

std::string classNameOf(const Node& node) {
  int status = 0;
  // The demangler allocates its result with malloc, so the text is copied into a string and the
  // buffer freed below. If it fails, the raw type name is used, and free accepts the null.
  char* readable = abi::__cxa_demangle(typeid(node).name(), nullptr, nullptr, &status);
  std::string result = status == 0 && readable ? readable : typeid(node).name();
  std::free(readable);
  return result;
}

std::string formatSeconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", s);
  return text;
}
}  // namespace

ScriptPlayer::ScriptPlayer(InputScript s) : script(std::move(s)) {}

// The callbacks capture this, so they must leave the dispatcher before the player is gone.
ScriptPlayer::~ScriptPlayer() {
  if (Director* director = Director::peekInstance())
    for (EventListenerCustom* listener : listeners)
      director->getEventDispatcher().removeEventListener(listener);
}

std::string ScriptPlayer::runningSceneName() {
  Scene* scene = Director::getInstance()->getRunningScene();
  if (!scene) return "";
  // The first child stands for the scene, whose own class is used only while it has no children.
  if (!scene->getChildren().empty()) return classNameOf(*scene->getChildren().front());
  return classNameOf(*scene);
}

void ScriptPlayer::start() {
  // The set gives each name one listener, however many `until event` commands use it; a second
  // would record every event twice.
  std::set<std::string> names;
  for (const ScriptCommand& c : script.getCommands())
    if (c.op == ScriptCommand::Op::UntilEvent) names.insert(c.text);
  for (const std::string& name : names) {
    listeners.push_back(Director::getInstance()->getEventDispatcher().addCustomEventListener(
        name, [this](EventCustom* event) {
          HeardEvent heard;
          heard.name = event->getEventName();
          // An event with a raw pointer, or with nothing, is recorded without a payload and can
          // satisfy only an `until event` that names none.
          if (const std::string* text = event->getString()) {
            heard.payload = *text;
            heard.hasPayload = true;
          } else if (const int* number = event->getInt()) {
            heard.payload = std::to_string(*number);
            heard.hasPayload = true;
            heard.number = static_cast<float>(*number);
            heard.isNumber = true;
          } else if (const float* real = event->getFloat()) {
            heard.payload = formatSeconds(*real);
            heard.hasPayload = true;
            heard.number = *real;
            heard.isNumber = true;
          }
          events.push_back(heard);
        }));
  }
}

std::vector<std::string> ScriptPlayer::takeShots() {
  std::vector<std::string> taken;
  taken.swap(shots);
  return taken;
}

void ScriptPlayer::advance() {
  ++index;
  phase = 0;
  started = false;
  // The next command searches from where the finished one began. If 3 events had been heard then
  // and 5 by now, the next `until event` starts at index 3, so an event that the finished command
  // set off at once still counts.
  previousEventMark = currentEventMark;
  currentEventMark = events.size();
}

bool ScriptPlayer::eventHeard(const ScriptCommand& c) const {
  for (size_t i = previousEventMark; i < events.size(); ++i) {
    const HeardEvent& e = events[i];
    if (e.name != c.text) continue;
    if (!c.hasPayload) return true;
    if (e.hasPayload && e.payload == c.payload) return true;
    char* end = nullptr;
    const double wanted = std::strtod(c.payload.c_str(), &end);
    // Numbers also match by value: 0.50 in the script accepts a float of 0.5, though the recorded
    // text is 0.5. The whole payload must parse, so 5x does not match 5.
    if (e.isNumber && end && *end == '\0' && std::fabs(wanted - e.number) < 1e-4) return true;
  }
  return false;
}

void ScriptPlayer::setRealClock(std::function<double()> clock) {
  realClock = std::move(clock);
}

void ScriptPlayer::step(double clock) {
  using Op = ScriptCommand::Op;
  const auto& commands = script.getCommands();
  // In the switch, break goes on to the next command in the same frame, while return leaves the
  // rest to a later call.
  while (index < commands.size() && !quit && failure.empty()) {
    const ScriptCommand& c = commands[index];
    if (!started) {
      started = true;
      commandStart = clock;
      if (realClock) commandStartReal = realClock();
    }
    const double elapsed = clock - commandStart + CLOCK_EPSILON;
    auto timedOut = [&] {
      // Both clocks must run out. With a timeout of 10 s, 12 s of game time played in 2 s of real
      // time keeps waiting.
      return elapsed > c.seconds && (!realClock || realClock() - commandStartReal > c.seconds);
    };
    switch (c.op) {
      case Op::Wait:
        if (elapsed < c.seconds) return;
        advance();
        break;
      case Op::Tap:
        if (phase == 0) {
          touches.began(c.finger, c.from);
          phase = 1;
        } else {
          touches.ended(c.finger, c.from);
          advance();
        }
        return;
      case Op::Down:
        touches.began(c.finger, c.from);
        advance();
        return;
      case Op::Move:
        touches.moved(c.finger, c.from);
        advance();
        return;
      case Op::Up:
        touches.ended(c.finger, c.from);
        advance();
        return;
      case Op::Hold:
        if (phase == 0) {
          touches.began(c.finger, c.from);
          phase = 1;
          return;
        }
        if (elapsed < c.seconds) return;
        touches.ended(c.finger, c.from);
        advance();
        return;
      case Op::Drag: {
        if (phase == 0) {
          touches.began(c.finger, c.from);
          phase = 1;
          return;
        }
        // A drag of no length in time goes straight to the end, which also avoids dividing by
        // zero. Otherwise, 0.25 s into a 1 s drag from x 100 to x 300, t is 0.25 and the finger is
        // at 150.
        const double t = c.seconds <= 0 ? 1.0 : std::min(1.0, elapsed / c.seconds);
        const Vec2 at = c.from + (c.to - c.from) * static_cast<float>(t);
        if (t < 1.0) {
          touches.moved(c.finger, at);
          return;
        }
        touches.moved(c.finger, c.to);
        touches.ended(c.finger, c.to);
        advance();
        return;
      }
      case Op::KeyBack:
        if (phase == 0) {
          KeyInput::pressed(EventKeyboard::KeyCode::KEY_BACK);
          phase = 1;
        } else {
          KeyInput::released(EventKeyboard::KeyCode::KEY_BACK);
          advance();
        }
        return;
      case Op::RemoteKey:
        RemoteKeys::press(keyCodeFromName(c.text));
        advance();
        return;
      case Op::Text:
        TextInput::insertText(c.text);
        advance();
        break;
      case Op::Shot:
        shots.push_back(c.text);
        advance();
        return;
      case Op::Quit:
        // The index stays on this command, so isFinished() remains false after a quit and the host
        // has to ask wantsQuit() as well.
        quit = true;
        return;
      case Op::UntilScene: {
        const std::string name = runningSceneName();
        // Both the full and the unqualified name are accepted: game::MenuLayer also matches
        // MenuLayer.
        const size_t colons = name.rfind("::");
        const std::string shortName = colons == std::string::npos ? name : name.substr(colons + 2);
        if (name == c.text || shortName == c.text) {
          advance();
          break;
        }
        if (timedOut()) {
          failure = script.getFileName() + ":" + std::to_string(c.line) + ": until scene " +
                    c.text + " timed out after " + formatSeconds(c.seconds) +
                    " s (running: " + (name.empty() ? "none" : name) + ")";
        }
        return;
      }
      case Op::UntilEvent:
        // Checked before the timeout, so an event heard by the very step that would time out still
        // succeeds.
        if (eventHeard(c)) {
          advance();
          break;
        }
        if (timedOut()) {
          failure = script.getFileName() + ":" + std::to_string(c.line) + ": until event " +
                    c.text + (c.hasPayload ? " " + c.payload : "") + " timed out after " +
                    formatSeconds(c.seconds) + " s";
        }
        return;
    }
  }
}

}  // namespace engine
