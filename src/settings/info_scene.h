// InfoScene: the page about the game's maker, pushed from the settings panel (already behind
// the parental gate, so its links open directly). Five buttons: the maker's Facebook page, the
// newsletter sign-up, this game's store page, the YouTube channel and the Twitter page; the logo
// and the hand picture lead to the website; the support paragraph opens a mail to the support
// address. Every address is a deployment setting. Each opened link is logged as "Open Link".
#pragma once

#include <array>
#include <string>

#include "engine/core/layer_color.h"
#include "engine/input/event_keyboard.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"

namespace engine {
class Scene;
class Touch;
class Event;
}  // namespace engine

class InfoScene : public engine::LayerColor {
 public:
  static constexpr size_t SOCIAL_COUNT = 5;
  // The widest a social button's name may be, in design units (the buttons are 317 apart).
  static constexpr float LABEL_ROOM = 290;
  // Fits a social button's name into LABEL_ROOM at the design scale k.
  static void fitName(engine::Label* label, float k);
  struct Social {
    const char* spriteFrame;
    const char* labelKey;
    const char* addressKey;  // null: the sign-up scene
    const char* dest;
  };
  static const std::array<Social, SOCIAL_COUNT> SOCIALS;
  static const engine::Color3B TEXT_COLOR;
  // The support paragraph; used as its own string-table key, which is never found.
  static std::string supportText();

  static engine::Scene* createScene();
  static InfoScene* create();
  void closeScene();

  bool onTouchBegan(engine::Touch* touch, engine::Event* event);
  void onTouchEnded(engine::Touch* touch, engine::Event* event);
  void onKeyReleased(engine::EventKeyboard::KeyCode key);

  engine::Sprite* getCloseButton() const { return closeButton; }
  engine::Sprite* getSocialButton(size_t i) const { return buttons[i]; }
  engine::Label* getSocialLabel(size_t i) const { return labels[i]; }
  engine::Label* getTitle() const { return title; }
  engine::Sprite* getHand() const { return hand; }
  engine::Sprite* getLogo() const { return logo; }
  engine::Label* getSupportLabel() const { return supportLabel; }

 protected:
  InfoScene() = default;

 private:
  bool initScene();
  void setupGUI();
  void addListeners();
  void openSocial(size_t i);
  bool onWebsite(const engine::Vec2& point) const;
  void clearPressed();

  engine::Sprite* closeButton = nullptr;
  std::array<engine::Sprite*, SOCIAL_COUNT> buttons{};
  std::array<engine::Label*, SOCIAL_COUNT> labels{};
  engine::Label* title = nullptr;
  engine::Sprite* hand = nullptr;
  engine::Sprite* logo = nullptr;
  engine::Label* supportLabel = nullptr;
  bool closePressed = false;
  std::array<bool, SOCIAL_COUNT> socialPressed{};
  bool websitePressed = false;
  bool supportPressed = false;
  bool leaving = false;
};
