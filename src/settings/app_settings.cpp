#include "settings/app_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/deployment_settings.h"
#include "app/fonts.h"
#include "app/localizable_string.h"
#include "app/parameters.h"
#include "audio/audio_constructor.h"
#include "engine/core/director.h"
#include "engine/input/event_custom.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener_custom.h"
#include "engine/input/event_listener_keyboard.h"
#include "engine/input/event_listener_touch_one_by_one.h"
#include "engine/input/touch.h"
#include "engine/services/url_opener.h"
#include "modelling/text_contrast.h"
#include "settings/info_scene.h"
#include "settings/settings_layout.h"
#include "settings/settings_widgets.h"

AppSettings* AppSettings::instance = nullptr;
const engine::Color3B AppSettings::TITLE_COLOR{124, 144, 154};
// Dark enough to read on the translucent panel over any part of the carousel (better than 3:1
// even where the carousel behind is black), and still plainly grey beside the chosen colour.
const engine::Color3B AppSettings::OTHER_FLAG_COLOR{112, 128, 138};

namespace {

void playClick() {
  AudioConstructor::effect("T1", "SOUND_DESIGN");
}

// A long translation shrinks until it sits on its button with a margin.
void fitOnButton(engine::Label* label, const engine::Sprite* button) {
  const float room = 0.88f * button->getContentSize().width * std::fabs(button->getScaleX());
  const float k = std::fabs(button->getScaleY());
  float scale = k;
  while (label->getContentSize().width * scale > room && scale > 0.2f * k)
    scale -= 0.05f * k;
  label->setScale(scale);
}

}  // namespace

// Each name hangs from its flag's bottom edge and needs its own height and a gap above the
// button row. Where the flags stand low (short screens) there is not that much room under them
// at full size, so both flags are shrunk about their centres, as little as gives the names room.
float AppSettings::flagScaleAbove(float flagY, float rowTop, float k) const {
  float labelHeight = 0;
  float flagHeight = 0;
  for (const auto& flag : flags) {
    labelHeight = std::max(labelHeight, flag->label->getContentSize().height * k);
    flagHeight = std::max(flagHeight, flag->sprite->getContentSize().height);
  }
  if (flagHeight <= 0) return k;
  const float lowestBottom = rowTop + FLAG_LABEL_GAP * k + labelHeight;
  const float scale = 2 * (flagY - lowestBottom) / flagHeight;
  return std::clamp(scale, MIN_FLAG_SCALE * k, k);
}

AppSettings* AppSettings::create() {
  if (instance) return instance;
  auto* panel = new AppSettings();
  if (!panel->initPanel()) {
    delete panel;
    return nullptr;
  }
  // Kept for the rest of the run: the carousel adds it again on every opening.
  instance = panel;
  return instance;
}

void AppSettings::destroyInstance() {
  if (!instance) return;
  AppSettings* panel = instance;
  instance = nullptr;
  panel->removeFromParent();
  engine::Director::getInstance()->getEventDispatcher().removeEventListenersForTarget(panel);
  panel->release();
}

bool AppSettings::initPanel() {
  // Translucent: the carousel shows faintly through the panel.
  if (!SettingsLayout::current().cover(this, 230)) return false;
  setGlobalZOrder(5);
  for (const std::string& code : languageList)
    if (Flag::findLanguage(code)) flags.push_back(std::make_unique<Flag>(code));
  setupGUI();
  updateFlagLabelColor();
  addListeners();
  return true;
}

void AppSettings::setupGUI() {
  const SettingsLayout layout = SettingsLayout::current();
  const float k = layout.design;
  const float cx = layout.centreX;
  const float cy = layout.centreY;

  title = layout.title("SETTINGS", 165, TITLE_COLOR, k, layout.height - layout.layoutScale * 100);
  title->setGlobalZOrder(6);
  addChild(title);

  auto button = [&](engine::Sprite*& sprite, float x, float sx) {
    sprite = settings_widgets::frameOrEmpty("buttonNarrow.png");
    sprite->setPosition(x, cy - 101 * k);
    sprite->setScale(sx, k);
    sprite->setGlobalZOrder(6);
    addChild(sprite);
  };
  auto label = [&](engine::Label*& text, const std::string& content, const std::string& font,
                   const engine::Sprite* on) {
    text = engine::Label::createWithTTF(content, font, 41);
    text->setPosition(on->getPosition());
    text->setScale(k);
    fitOnButton(text, on);
    text->setGlobalZOrder(7);
    addChild(text);
  };
  button(infoButton, cx - 511 * k, k);
  label(infoLabel, LocalizableString::get("INFO"), MENU_FONT, infoButton);
  button(privacyButton, cx, -k);
  // The menu font, not always the Latin one: in Chinese, Japanese and Korean the Latin font has
  // none of the text's glyphs (in the other languages the menu font is that Latin font).
  label(privacyLabel, LocalizableString::get("PRIVACY_POLICY"), MENU_FONT, privacyButton);
  button(soundButton, cx + 511 * k, k);
  label(soundLabel, soundLabelText(), MENU_FONT, soundButton);

  const float flagY = cy + 195.5f * k - (layout.shortScreen ? 90 * k : 0);
  const float flagScale = flagScaleAbove(flagY, infoButton->getBoundingBox().getMaxY(), k);
  for (size_t i = 0; i < flags.size(); ++i) {
    Flag& flag = *flags[i];
    flag.sprite->setScale(flagScale);
    flag.sprite->setPosition(cx + (i == 0 ? -130 : 130) * k, flagY);
    addChild(flag.sprite.get());
    const engine::Rect box = flag.sprite->getBoundingBox();
    flag.label->setScale(k);
    flag.label->setPosition(flag.sprite->getPositionX(), box.getMinY());
    addChild(flag.label.get());
  }

  closeButton = layout.homeButton();
  closeButton->setGlobalZOrder(6);
  addChild(closeButton);
}

void AppSettings::addListeners() {
  engine::EventDispatcher& dispatcher = engine::Director::getInstance()->getEventDispatcher();
  engine::EventListenerTouchOneByOne* touches = engine::EventListenerTouchOneByOne::create();
  touches->setSwallowTouches(true);
  touches->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
  touches->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
  touches->onTouchCancelled = [this](engine::Touch*, engine::Event*) {
    closePressed = infoPressed = privacyPressed = false;
  };
  dispatcher.addEventListenerWithSceneGraphPriority(touches, this);

  engine::EventListenerKeyboard* keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](engine::EventKeyboard::KeyCode key, engine::Event* event) {
    // The carousel below turns its back key on again as the panel closes; were the same press
    // handed on to it, closing the panel would end the game.
    if (onKeyReleased(key)) event->stopPropagation();
  };
  dispatcher.addEventListenerWithSceneGraphPriority(keys, this);

  dispatcher.addEventListenerWithSceneGraphPriority(
      engine::EventListenerCustom::create("appleTV",
                                          [this](engine::EventCustom* event) {
                                            // The payload starts with the remote's code.
                                            const int* code = event->getInt();
                                            if (!code)
                                              code = static_cast<const int*>(event->getUserData());
                                            if (code) onRemoteControl(*code);
                                          }),
      this);
  dispatcher.addEventListenerWithSceneGraphPriority(
      engine::EventListenerCustom::create("language", [this](engine::EventCustom*) { relabel(); }),
      this);
}

std::string AppSettings::soundLabelText() {
  return LocalizableString::get("SOUND_ON_OFF") +
         LocalizableString::get(AudioConstructor::getSoundOnOff() ? "ON" : "OFF");
}

void AppSettings::updateFlagLabelColor() {
  const std::string current = Parameters::getInstance()->getLanguage();
  for (const auto& flag : flags)
    flag->label->setColor(flag->code == current ? chosenColor(*flag) : OTHER_FLAG_COLOR);
}

engine::Color3B AppSettings::panelOverBlack() const {
  const engine::Color3B white = getColor();
  auto dim = [this](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::lround(v * (getOpacity() / 255.0)));
  };
  return {dim(white.r), dim(white.g), dim(white.b)};
}

engine::Color3B AppSettings::chosenColor(const Flag& flag) const {
  return text_contrast::readableOn(flag.color, panelOverBlack(), text_contrast::LARGE_TEXT);
}

void AppSettings::relabel() {
  const std::pair<engine::Label*, std::string> texts[] = {
      {title, LocalizableString::get("SETTINGS")},
      {soundLabel, soundLabelText()},
      {privacyLabel, LocalizableString::get("PRIVACY_POLICY")},
      {infoLabel, LocalizableString::get("INFO")}};
  for (const auto& [label, text] : texts) {
    label->setTTFConfig(engine::TTFConfig{MENU_FONT, label->getTTFConfig().fontSize});
    label->setString(text);
  }
  fitOnButton(soundLabel, soundButton);
  fitOnButton(privacyLabel, privacyButton);
  fitOnButton(infoLabel, infoButton);
  updateFlagLabelColor();
}

bool AppSettings::contains(const engine::Node* node, const engine::Vec2& point) {
  return node && node->getBoundingBox().containsPoint(point);
}

bool AppSettings::onTouchBegan(engine::Touch* touch, engine::Event*) {
  if (touch->getId() != 0) return false;
  const engine::Vec2 point = touch->getLocation();
  if (contains(closeButton, point)) {
    closePressed = true;
    playClick();
  } else if (contains(privacyButton, point)) {
    privacyPressed = true;
    playClick();
  } else if (contains(infoButton, point)) {
    infoPressed = true;
    playClick();
  } else if (contains(soundButton, point)) {
    AudioConstructor::soundOnOff();
    soundLabel->setString(soundLabelText());
    fitOnButton(soundLabel, soundButton);
    playClick();  // silent when the sound has just gone off
  } else {
    for (const auto& flag : flags) {
      if (!contains(flag->sprite.get(), point)) continue;
      Parameters::getInstance()->setLanguage(flag->code, false);
      playClick();
      // Brazilian narration comes as a pack delivered on demand: its bar shows the download.
      if (flag->code == "BR" && !flag->waitingForDownload) flag->waitingForDownload = true;
      break;
    }
  }
  return true;
}

void AppSettings::onTouchEnded(engine::Touch* touch, engine::Event*) {
  if (touch->getId() != 0) return;
  const engine::Vec2 point = touch->getLocation();
  const bool close = closePressed && contains(closeButton, point);
  const bool info = infoPressed && contains(infoButton, point);
  const bool privacy = privacyPressed && contains(privacyButton, point);
  closePressed = infoPressed = privacyPressed = false;
  if (close) {
    closeAppSettings();
  } else if (info) {
    engine::Director::getInstance()->pushScene(InfoScene::createScene());
  } else if (privacy) {
    const std::string address = DeploymentSettings::getInstance().getAddress(PRIVACY_KEY);
    if (!address.empty()) engine::UrlOpener::getInstance().open(address);
  }
}

bool AppSettings::onKeyReleased(engine::EventKeyboard::KeyCode key) {
  if (key != engine::EventKeyboard::KeyCode::KEY_BACK &&
      key != engine::EventKeyboard::KeyCode::KEY_ESCAPE)
    return false;
  closeAppSettings();
  return true;
}

void AppSettings::onRemoteControl(int code) {
  if (code == REMOTE_CLOSE) closeAppSettings();
}

void AppSettings::closeAppSettings() {
  if (!getParent()) return;
  // Off the screen but whole: listeners, children and the flags' waiting state stay.
  removeFromParentAndCleanup(false);
  engine::Director::getInstance()->getEventDispatcher().dispatchCustomEvent("runAnimation");
}
