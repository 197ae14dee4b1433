// FinalScene's input: one finger; a control acts when the touch that began on it ends on it.
// The photo from the camera, the remote's codes (15 and 100 back; 11 and 99 done, once the
// done button has arrived) and the back key, which leaves without a click and without
// silencing the character.
#include "engine/core/director.h"
#include "engine/input/event_custom.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener_custom.h"
#include "engine/input/event_listener_keyboard.h"
#include "engine/input/event_listener_touch_one_by_one.h"
#include "engine/input/remote_control.h"
#include "engine/input/touch.h"
#include "finale/final_scene.h"
#include "platform/photo_data.h"

// Called from init() once the timeline is settled and the nodes exist. The listeners registered
// here are tied to this layer, which their lambdas capture.
void FinalScene::addListeners() {
  engine::EventDispatcher& dispatcher = engine::Director::getInstance()->getEventDispatcher();
  if (timeline) timeline->listen(this);

  dispatcher.addEventListenerWithSceneGraphPriority(
      engine::EventListenerCustom::create("DID_TAKE_PHOTO",
                                          [this](engine::EventCustom* event) {
                                            // Whoever posts this event must pass a PhotoData* as
                                            // user data; ownership moves on to the photo card in
                                            // onPhoto().
                                            onPhoto(static_cast<PhotoData*>(event->getUserData()));
                                          }),
      this);

  auto* touches = engine::EventListenerTouchOneByOne::create();
  touches->setSwallowTouches(true);
  touches->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
    return onTouchBegan(touch);
  };
  touches->onTouchEnded = [this](engine::Touch* touch, engine::Event*) { onTouchEnded(touch); };
  dispatcher.addEventListenerWithSceneGraphPriority(touches, this);

  dispatcher.addEventListenerWithSceneGraphPriority(
      engine::EventListenerCustom::create(
          engine::RemoteControl::EVENT_NAME,
          [this](engine::EventCustom* event) {
            if (const auto* payload =
                    static_cast<const engine::RemoteControlEvent*>(event->getUserData()))
              onRemoteControl(*payload);
          }),
      this);

  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](engine::EventKeyboard::KeyCode key, engine::Event*) {
    if (key == engine::EventKeyboard::KeyCode::KEY_BACK) closeScene();
  };
  dispatcher.addEventListenerWithSceneGraphPriority(keys, this);
}

// Further fingers and touches after closing are refused. A first finger is accepted even when it
// hits no control, so together with swallowing it does not reach listeners behind this scene.
bool FinalScene::onTouchBegan(engine::Touch* touch) {
  if (touch->getId() > 0 || closed) return false;
  const engine::Vec2 point = convertToNodeSpace(touch->getLocation());
  if (isBackButtonClick(point)) backPressed = true;
  if (isDoneButtonClick(point)) donePressed = true;
  if (isClayMeClick(point)) promotionPressed = true;
  if (isPhotoButtonClick(point)) photoPressed = true;
  return true;
}

// A press that starts on the done button and ends on the back arrow does nothing: donePressed is
// set but the point has left that button, and backPressed was never set. All results are worked
// out and the flags cleared before any action runs, because an action may close the scene.
void FinalScene::onTouchEnded(engine::Touch* touch) {
  const engine::Vec2 point = convertToNodeSpace(touch->getLocation());
  const bool back = backPressed && isBackButtonClick(point);
  const bool doneIt = donePressed && isDoneButtonClick(point);
  const bool promotion = promotionPressed && isClayMeClick(point);
  const bool photo = photoPressed && isPhotoButtonClick(point);
  backPressed = donePressed = promotionPressed = photoPressed = false;
  if (back) goBack();
  if (doneIt) done();
  if (promotion) openPromotion();
  if (photo) takePhoto();
}

void FinalScene::onRemoteControl(const engine::RemoteControlEvent& event) {
  // closeScene() alone would refuse a second pop, but goBack() and done() would still play their
  // click, and done() would close clay again.
  if (closed) return;
  switch (event.code) {
    case 15:
    case 100:
      goBack();
      break;
    case 11:
    case 99:
      // Ignored until the button has landed, so an early press cannot skip the celebration.
      if (doneEnabled) done();
      break;
    default:
      break;
  }
}
