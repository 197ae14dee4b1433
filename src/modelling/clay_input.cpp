// Clay's input: the touch listener (one finger; buttons fire on release inside the button they
// began on; anything else opens the 360 mode), hold-to-fast-forward, the remote control and
// the back key.
#include "audio/audio_constructor.h"
#include "engine/core/director.h"
#include "engine/input/event_custom.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener_custom.h"
#include "engine/input/event_listener_keyboard.h"
#include "engine/input/event_listener_touch_one_by_one.h"
#include "engine/input/remote_control.h"
#include "engine/input/touch.h"
#include "modelling/clay.h"
#include "modelling/touch_target.h"

namespace {

// Keys shared by schedule and unschedule. The speed-up key must be the same in both places, or
// lifting the finger would not stop the ticks.
constexpr const char* kCheckPressingTimer = "checkPressingAndRunWithBoostIfPressed";
constexpr const char* kSpeedUpTimer = "speedUpBoost";

// The effect starts sounding while its action is built, so the returned action can be dropped.
void playClick() {
  AudioConstructor::effect("T1", "SOUND_DESIGN");
}

}  // namespace

void Clay::addListeners() {
  engine::EventDispatcher& dispatcher = engine::Director::getInstance()->getEventDispatcher();
  auto* touches = engine::EventListenerTouchOneByOne::create();
  touches->setSwallowTouches(true);
  touches->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
    return onTouchBegan(touch);
  };
  touches->onTouchMoved = [this](engine::Touch* touch, engine::Event*) { onTouchMoved(touch); };
  touches->onTouchEnded = [this](engine::Touch* touch, engine::Event*) { onTouchEnded(touch); };
  dispatcher.addEventListenerWithSceneGraphPriority(touches, this);

  auto* remote = engine::EventListenerCustom::create(
      engine::RemoteControl::EVENT_NAME, [this](engine::EventCustom* event) {
        // An event posted without user data is ignored.
        if (const auto* payload =
                static_cast<const engine::RemoteControlEvent*>(event->getUserData()))
          onRemoteControl(*payload);
      });
  dispatcher.addEventListenerWithSceneGraphPriority(remote, this);

  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](engine::EventKeyboard::KeyCode key, engine::Event*) {
    if (key == engine::EventKeyboard::KeyCode::KEY_BACK) closeScene();
  };
  dispatcher.addEventListenerWithSceneGraphPriority(keys, this);
}

bool Clay::isNextButtonClick(const engine::Vec2& point) const {
  return touch_target::contains(nextButton, point);
}

bool Clay::isPrevButtonClick(const engine::Vec2& point) const {
  return touch_target::contains(prevButton, point);
}

bool Clay::isHomeButtonClick(const engine::Vec2& point) const {
  return touch_target::contains(homeButton, point);
}

// Sorts a new touch by what lies under it: home, next, the previous button only while it is
// visible, then the 360 mode. Returning false refuses a second finger, or any touch once finished
// is set. A claimed touch returns true even if the figure has no 360 view, so onTouchEnded still
// runs and resets the state.
bool Clay::onTouchBegan(engine::Touch* touch) {
  if (touch->getId() > 0 || finished) return false;
  const engine::Vec2 point = convertToNodeSpace(touch->getLocation());
  if (isHomeButtonClick(point)) {
    homePressed = true;
    playClick();
  } else if (isNextButtonClick(point)) {
    nextPressed = true;
    // Release does not cancel this timer. onTouchEnded clears nextPressed, and the callback
    // returns when it finds the flag down.
    scheduleOnce([this](float) { checkPressingAndRunWithBoostIfPressed(); }, FAST_FORWARD_DELAY,
                 kCheckPressingTimer);
  } else if (prevButton->isVisible() && isPrevButtonClick(point)) {
    prevPressed = true;
    AudioConstructor::stop();
    playClick();
  } else {
    prepareForPrepare360(point);
  }
  return true;
}

void Clay::onTouchMoved(engine::Touch* touch) {
  if (touch->getId() > 0 || finished) return;
  if (homePressed || nextPressed || prevPressed || !in360) return;
  move360(convertToNodeSpace(touch->getLocation()));
}

// Undoes the hold before acting, whatever was pressed. The reset to boost 1 also ends the pause
// that prepareForPrepare360 made with boost 0.
void Clay::onTouchEnded(engine::Touch* touch) {
  if (touch->getId() > 0 || finished) return;
  const engine::Vec2 point = convertToNodeSpace(touch->getLocation());
  unschedule(kSpeedUpTimer);
  setBoost(1.0f);
  autoAdvance = false;
  // The flags are copied and then cleared, so the actions below already run with no button marked
  // as held.
  const bool home = homePressed, next = nextPressed, prev = prevPressed;
  homePressed = nextPressed = prevPressed = false;
  if (home && isHomeButtonClick(point)) {
    closeScene();
  } else if (next && isNextButtonClick(point)) {
    playNext();
  } else if (prev && isPrevButtonClick(point)) {
    if (player.canPrev(!stepPlaying)) {
      // The current step's actions and hands go first, so nothing of it keeps running beside the
      // step that playPrev() starts.
      stopAllActions();
      removeCurrentHands();
      playPrev();
    }
  } else {
    // Reached by touches that began outside the buttons and by button touches released elsewhere,
    // so it can run without the mode having been entered.
    clearAfter360();
  }
}

// Adds one BOOST_STEP at once and then one per tick. A hold through all ticks from boost 1
// therefore asks for 1 + (SPEED_UP_TICKS + 1) × BOOST_STEP.
void Clay::checkPressingAndRunWithBoostIfPressed() {
  if (!nextPressed) return;
  setBoost(boost + BOOST_STEP);
  // Ten calls: the first one interval from now, then nine more.
  schedule([this](float) { speedUpBoost(); }, SPEED_UP_INTERVAL, SPEED_UP_TICKS - 1, 0,
           kSpeedUpTimer);
  // Set before playNext(), so a step started here begins with the flag on. A step already playing
  // is only sped up.
  autoAdvance = true;
  if (!stepPlaying) playNext();
}

void Clay::speedUpBoost() {
  if (nextPressed) setBoost(boost + BOOST_STEP);
}

void Clay::onRemoteControl(const engine::RemoteControlEvent& event) {
  switch (event.code) {
    case 99:
      closeScene();
      break;
    case 100:
    case 15:
      if (player.canPrev(!stepPlaying)) {
        stopAllActions();
        removeCurrentHands();
        playPrev();
      }
      break;
    case 11:
    case 13:
      if (in360) clearAfter360();
      playNext();
      break;
    // The first such event enters the mode and its point becomes dragStart; later ones turn the
    // figure by their distance from it.
    case 2332:
      if (in360)
        move360(event.point);
      else
        prepareForPrepare360(event.point);
      break;
    case 2333:
      setBoost(1.0f);
      clearAfter360();
      break;
    default:
      break;
  }
}
