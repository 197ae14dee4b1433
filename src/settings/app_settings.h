// AppSettings: the settings panel, a translucent white layer the set carousel lays over itself
// once the parental gate is passed. Language flags (EN, BR), the sound switch with its label,
// the privacy policy (an address among the deployment settings) and the way to the info scene.
// Made once, on the first opening, and kept for the whole run: closing takes it off the screen
// without tearing it down and posts "runAnimation", on which the carousel resumes. Engine thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/layer_color.h"
#include "engine/input/event_keyboard.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "settings/flag.h"

namespace engine {
class Touch;
class Event;
}  // namespace engine

class AppSettings : public engine::LayerColor {
 public:
  static constexpr int REMOTE_CLOSE = 99;
  static constexpr const char* PRIVACY_KEY = "PRIVACY_POLICY";
  static const engine::Color3B TITLE_COLOR;
  static const engine::Color3B OTHER_FLAG_COLOR;
  // The least gap between a flag's name and the button row, in units of the screen width / 2048,
  // and the smallest share of their size the flags shrink to for it.
  static constexpr float FLAG_LABEL_GAP = 10;
  static constexpr float MIN_FLAG_SCALE = 0.7f;

  static AppSettings* instance;
  static AppSettings* create();
  // For tests only: drops the kept panel (it must be off the screen).
  static void destroyInstance();

  void closeAppSettings();
  void updateFlagLabelColor();
  // The colour the chosen language's name wears: the flag's own colour, darkened where it is
  // too light to read on the panel (the pale blues of BR, SE and UA).
  engine::Color3B chosenColor(const Flag& flag) const;
  // The panel's white as it looks where the carousel behind is darkest.
  engine::Color3B panelOverBlack() const;
  // The sound label's text for the current switch: "SOUND_ON_OFF" then "ON" or "OFF".
  static std::string soundLabelText();

  bool onTouchBegan(engine::Touch* touch, engine::Event* event);
  void onTouchEnded(engine::Touch* touch, engine::Event* event);
  // True when the key was the panel's (back): it closes the panel and goes no further.
  bool onKeyReleased(engine::EventKeyboard::KeyCode key);
  void onRemoteControl(int code);

  const std::vector<std::string>& getLanguageList() const { return languageList; }
  const std::vector<std::unique_ptr<Flag>>& getFlags() const { return flags; }
  engine::Label* getTitle() const { return title; }
  engine::Sprite* getCloseButton() const { return closeButton; }
  engine::Sprite* getInfoButton() const { return infoButton; }
  engine::Label* getInfoLabel() const { return infoLabel; }
  engine::Sprite* getPrivacyButton() const { return privacyButton; }
  engine::Label* getPrivacyLabel() const { return privacyLabel; }
  engine::Sprite* getSoundButton() const { return soundButton; }
  engine::Label* getSoundLabel() const { return soundLabel; }

 protected:
  AppSettings() = default;

 private:
  bool initPanel();
  void setupGUI();
  // The flags' scale for flags centred at flagY over a button row whose top is rowTop.
  float flagScaleAbove(float flagY, float rowTop, float k) const;
  void addListeners();
  void relabel();
  static bool contains(const engine::Node* node, const engine::Vec2& point);

  std::vector<std::string> languageList{"EN", "BR"};
  std::vector<std::unique_ptr<Flag>> flags;
  engine::Label* title = nullptr;
  engine::Sprite* closeButton = nullptr;
  engine::Sprite* infoButton = nullptr;
  engine::Label* infoLabel = nullptr;
  engine::Sprite* privacyButton = nullptr;
  engine::Label* privacyLabel = nullptr;
  engine::Sprite* soundButton = nullptr;
  engine::Label* soundLabel = nullptr;
  bool closePressed = false;
  bool infoPressed = false;
  bool privacyPressed = false;
};
