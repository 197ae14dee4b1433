// ShareScene's input: one finger, taken whenever it begins. The back arrow, share and save act
// on release inside the control the touch began on; plus and minus change the age at once and
// then, while held, again after 0.8 s and every 0.1 s; a colour tile recolours the card, and
// dragging on across the tiles keeps recolouring until the finger lifts. The name field opens
// the keyboard. The back key leaves like the back arrow.
#include "app/localizable_string.h"
#include "app/parameters.h"
#include "audio/audio_constructor.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener_keyboard.h"
#include "engine/input/event_listener_touch_one_by_one.h"
#include "engine/input/touch.h"
#include "engine/io/file_utils.h"
#include "engine/services/analytics.h"
#include "lesson/current_animal_config.h"
#include "modelling/touch_target.h"
#include "photo/share_scene.h"
#include "platform/platform_bridge.h"

namespace {

// The tiles are numbered 1 to 9 without the grid's centre, 5; the number is the colour key.
int tileKey(int index) {
  return index < 4 ? index + 1 : index + 2;
}

// The age's plus and minus are smaller than a fingertip on a phone (about 4.5 mm): they take a
// press within the game's fingertip square about their middle, measured in container units.
bool inAgeButton(const engine::Node* button, const engine::Vec2& point) {
  const Parameters& p = *Parameters::getInstance();
  const float screenHeight = static_cast<float>(p.visibleHeight) / p.photoScale;
  return touch_target::area(*button, screenHeight).containsPoint(point);
}

}  // namespace

void ShareScene::addListeners() {
  engine::EventDispatcher& dispatcher = engine::Director::getInstance()->getEventDispatcher();
  auto* touches = engine::EventListenerTouchOneByOne::create();
  touches->setSwallowTouches(true);
  touches->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
    return onTouchBegan(touch);
  };
  touches->onTouchMoved = [this](engine::Touch* touch, engine::Event*) { onTouchMoved(touch); };
  touches->onTouchEnded = [this](engine::Touch* touch, engine::Event*) { onTouchEnded(touch); };
  dispatcher.addEventListenerWithSceneGraphPriority(touches, this);

  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](engine::EventKeyboard::KeyCode key, engine::Event*) {
    if (key == engine::EventKeyboard::KeyCode::KEY_BACK) closeScene();
  };
  dispatcher.addEventListenerWithSceneGraphPriority(keys, this);
}

engine::Vec2 ShareScene::pointOf(engine::Touch* touch) const {
  return container->convertToNodeSpace(touch->getLocation());
}

int ShareScene::tileAt(const engine::Vec2& point) const {
  for (int i = 0; i < 8; ++i)
    if (tiles[i]->getBoundingBox().containsPoint(point)) return i;
  return -1;
}

bool ShareScene::onTouchBegan(engine::Touch* touch) {
  if (touch->getId() > 0 || closed) return false;
  const engine::Vec2 point = pointOf(touch);
  const engine::Vec2 onLayer = convertToNodeSpace(touch->getLocation());
  if (touch_target::contains(backArrow, onLayer)) {
    backPressed = true;
    click();
    return true;
  }
  if (inAgeButton(plusButton, point)) {
    plusHeld = true;
    agePlus(0);
    click();
    schedule([this](float dt) { agePlus(dt); }, kRepeatInterval, engine::Node::REPEAT_FOREVER,
             kRepeatDelay, "agePlus");
    return true;
  }
  if (inAgeButton(minusButton, point)) {
    minusHeld = true;
    ageMinus(0);
    click();
    schedule([this](float dt) { ageMinus(dt); }, kRepeatInterval, engine::Node::REPEAT_FOREVER,
             kRepeatDelay, "ageMinus");
    return true;
  }
  if (nameFieldBox().containsPoint(point)) nameField->attachWithIME();
  if (const int tile = tileAt(point); tile >= 0) {
    setColorText(Parameters::getColorForKey(tileKey(tile)));
    colorDrag = true;
    click();
  } else if (shareButton->getBoundingBox().containsPoint(point)) {
    sharePressed = true;
    click();
  } else if (saveButton->getBoundingBox().containsPoint(point)) {
    savePressed = true;
    click();
  }
  return true;
}

void ShareScene::onTouchMoved(engine::Touch* touch) {
  if (!colorDrag) return;
  const engine::Vec2 point = pointOf(touch);
  // Every tile under the finger applies its colour: where tiles overlap the last one wins.
  for (int i = 0; i < 8; ++i)
    if (tiles[i]->getBoundingBox().containsPoint(point))
      setColorText(Parameters::getColorForKey(tileKey(i)));
}

void ShareScene::onTouchEnded(engine::Touch* touch) {
  if (colorDrag) {
    colorDrag = false;
    return;
  }
  const engine::Vec2 point = pointOf(touch);
  const engine::Vec2 onLayer = convertToNodeSpace(touch->getLocation());
  const bool back = backPressed && touch_target::contains(backArrow, onLayer);
  const bool shareIt = sharePressed && shareButton->getBoundingBox().containsPoint(point);
  const bool saveIt = savePressed && saveButton->getBoundingBox().containsPoint(point);
  backPressed = plusHeld = minusHeld = sharePressed = savePressed = false;
  if (back) closeScene();
  if (shareIt) share();
  if (saveIt) save();
}

void ShareScene::share() {
  const std::string name = nameField->getString();
  const std::string ageText = std::to_string(age);
  exportPhoto(exportLayer.get(), [name, ageText](const std::string& path) {
    // The gate's action may run after this scene has gone: it holds only copies.
    PlatformBridge::showParentControl([path, name, ageText] {
      PlatformBridge::sharePhoto(path, LocalizableString::get("SHARE_TEXT"));
      engine::Analytics::getInstance().logEvent("Share Photo", {{"name", name}, {"age", ageText}});
    });
  });
}

void ShareScene::save() {
  const std::string name = nameField->getString();
  const std::string ageText = std::to_string(age);
  exportPhoto(exportLayer.get(), [this, name, ageText](const std::string& path) {
    std::vector<uint8_t> bytes = engine::FileUtils::getInstance().getDataFromFile(path);
    if (bytes.empty()) {
      // The card is on disk but cannot be read back; the scene stays so nothing is lost.
      engine::Log::diagnostic("photo", "the card " + path + " could not be read back; not saved");
      return;
    }
    PlatformBridge::saveToGallery(bytes.data(), bytes.size());
    engine::Analytics::getInstance().logEvent("Save Photo", {{"name", name}, {"age", ageText}});
    engine::Director* director = engine::Director::getInstance();
    const size_t depth = director->getSceneStackSize();
    closeScene();
    AudioConstructor::stop();
    director->getEventDispatcher().dispatchCustomEvent("animalWillClose");
    CurrentAnimalConfig::destroyInstance();
    // The final scene and the modelling scene go too; never the scene at the bottom.
    for (size_t popped = 1; popped < 3 && depth - popped > 1; ++popped)
      director->popScene();
  });
}

// ---- the name field ----

bool ShareScene::onTextFieldAttachWithIME(engine::TextField*) {
  click();
  return false;
}

bool ShareScene::onTextFieldDetachWithIME(engine::TextField*) {
  click();
  return false;
}

bool ShareScene::onTextFieldInsertText(engine::TextField* sender, const std::string& text) {
  // The field is changed here rather than by the field itself, so it can be fitted after.
  const std::string name = sender->getString() + text;
  sender->setString(name);
  showText(sender, name, sender->getTTFConfig().fontSize);
  fitNameField();
  updateLabelOnPhoto();
  return true;
}

bool ShareScene::onTextFieldDeleteBackward(engine::TextField* sender, const std::string& removed) {
  std::string name = sender->getString();
  name.erase(name.size() - removed.size());
  sender->setString(name);
  showText(sender, name.empty() ? sender->getPlaceholder() : name, sender->getTTFConfig().fontSize);
  sender->setScale(1.0f);
  fitNameField();
  updateLabelOnPhoto();
  return true;
}
