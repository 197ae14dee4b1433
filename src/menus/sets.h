// Sets: the set carousel, the home screen. The sets of "Sets.xml" (after the built-in title
// set) lie as layered picture cards on a shallow arc that the child swipes; this game's own set
// pulses its invitation and opens into the character row of turning figures; the middle
// character leads through the loading scene to the clay colours scene. Companion sets carry a
// button to their app or store page, the title set leads to the clay kit's page; both, the
// more-apps button and the settings button are behind the parental gate.
//
// Everything lives in the carousel layer `stage`: anchor (0, 0) at the screen centre, scaled by
// stageScale = visibleWidth / 2048, so 2048 carousel units span the screen. Set i sits at
// i x 1024 + setOffset. Motion is 50 units a frame, whatever the frame time.
//
// Modes: 0 set row at rest, 1 set row moving, 100 a set opening or closing, 2 character row at
// rest, 3 character row moving, 32 settings panel shown. The set row lives in sets.cpp, the
// touches in sets_touches.cpp, the character row in sets_character_row.cpp.
// Builds on Parameters, the string table, TextureLoader, AudioConstructor, PlatformBridge,
// the analytics client, Loading and Start. Engine thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/core/layer.h"
#include "engine/core/layer_color.h"
#include "engine/core/math.h"
#include "engine/input/event_keyboard.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "menus/menu_animal.h"
#include "menus/menu_set.h"

namespace engine {
class Scene;
class Touch;
class Event;
}  // namespace engine
class ParalaxSprite;
struct SetListEntry;

class Sets : public engine::LayerColor {
 public:
  static constexpr const char* SET_LIST = "Sets.xml";
  static constexpr const char* CAROUSEL_TEXTURES = "Carousel/Textures.xml";
  // The deployment settings' key of the physical modelling-clay kit's page (the title set).
  static constexpr const char* CLAY_KIT_KEY = "CLAY_KIT";
  // The background's grey in the bottom corners, behind the more-apps text.
  static constexpr engine::Color3B CORNER_GREY{212, 220, 224};
  static constexpr float STEP = 50;  // units a frame, set row and character row alike

  enum Mode {
    SET_REST = 0,
    SET_MOVING = 1,
    CHAR_REST = 2,
    CHAR_MOVING = 3,
    SETTINGS = 32,
    OPENING = 100
  };

  // The carousel over a white backdrop. When "Sets.xml" cannot be read the scene holds a plain
  // screen with one line in the current language instead, whose back key ends the game.
  static engine::Scene* createScene();
  // Null when "Sets.xml" cannot be read ("Error parsing 4").
  static Sets* create();
  ~Sets() override;

  void loadTextures();
  void setupGUI();
  // Reads "Sets.xml" into sets and cards; false when it cannot be parsed.
  bool readSetList();

  // Set row.
  void arrange();
  void shift(float target);
  void swipeLeft();
  void swipeRight();
  void onFinishRotate();
  void runCurrentSetRectangleAnimation();
  void openSettings();

  // Character row.
  void selectCurrentSet();
  void closeCurrentSet();
  void arrangeChar();
  void shiftChar(float target);
  void onFinishRotateChar();
  void selectChar();
  void openStartScene(const std::string& name);
  // The own set that holds the character `name` (any case), shown at once as it is after
  // opening it, with that character centred: how the carousel lies under a lesson opened
  // directly. False, and nothing changed, when no own set holds it.
  bool showCharacterRow(const std::string& name);

  void onKeyReleased(engine::EventKeyboard::KeyCode key);
  void onEnter() override;
  // The layer's own fill is fully transparent: nothing to draw, so no draw call is spent on it.
  void draw(engine::Renderer& renderer, const engine::Mat4& transform) override;

  bool onTouchBegan(engine::Touch* touch, engine::Event* event);
  void onTouchMoved(engine::Touch* touch, engine::Event* event);
  void onTouchEnded(engine::Touch* touch, engine::Event* event);
  // A touch the system took away: nothing is chosen, the rows come to rest.
  void onTouchCancelled(engine::Touch* touch, engine::Event* event);
  // "OPEN_CHAR": opens that character if it is the centred one of the open set.
  void openCharacterByName(const std::string& name);

  // The turning-figure frame for a card at x in the row, of `count` frames: 0..18, and never
  // past the last frame when there are fewer than 19.
  static int turnFrameFor(float x, int count);
  // 0.6 + 0.4 x (1 - |x| / 1024), at least 0.6.
  static float charScaleFor(float x);
  // The name's opacity for that scale: 255 in the middle, 0 from |x| = 384 on.
  static int charAlphaFor(float scale);

  void setInputLocked(bool locked) { inputLocked = locked; }
  bool isInputLocked() const { return inputLocked; }
  bool isBackKeyEnabled() const { return backKeyEnabled; }
  int setCount() const { return static_cast<int>(sets.size()); }
  engine::Layer* getStage() const { return stage; }
  float getStageScale() const { return stageScale; }
  engine::Sprite* getBackButton() const { return backButton; }
  engine::Sprite* getMoreAppsButton() const { return moreAppsButton; }
  engine::Sprite* getSettingsButton() const { return settingsButton; }
  engine::Label* getMoreAppsLabel() const { return moreAppsLabel; }
  engine::LayerColor* getBackdrop() const { return backdrop; }
  // The card of character k of set s.
  ParalaxSprite* characterCard(int set, int k) const;

  int mode = SET_REST;
  std::vector<MenuSet> sets;
  std::vector<std::vector<MenuAnimal>> characters;
  float setOffset = 0;
  int currentSet = 2;
  int ownSet = 2;
  std::vector<float> charOffset;
  std::vector<float> charOffsetMin;
  std::vector<float> charOffsetMax;
  std::vector<int> currentChar;
  std::vector<int> loadedChar;
  bool firstOpen = true;
  bool silentCharMove = true;
  bool touchDown = false;
  bool moreAppsPressed = false;
  bool settingsPressed = false;
  bool inputLocked = false;
  engine::Vec2 touchStart{0, 0};
  double touchStartMs = 0;

 protected:
  Sets() = default;

 private:
  bool initCarousel();
  void addListeners();
  void addSetEntries();
  void buildTitleSet(float setScale);
  void buildSet(const SetListEntry& entry, int index, float setScale);
  void relabel();
  void setMoreAppsLineSpacing();
  void playSound(const std::string& name);
  double nowMs() const;
  bool isShortScreen() const;
  // Per-frame steps of the two rows; a return step never bounces again.
  void moveStep(float target, bool returning);
  void moveCharStep(float target, bool returning);
  void openCompanionApp(const MenuSet& set);
  // Set mode and character mode halves of the touch handlers.
  void setTouchBegan(const engine::Vec2& point);
  void setTouchMoved(float delta);
  void setTouchEnded(const engine::Vec2& point, double t, float dx);
  void charTouchBegan(const engine::Vec2& point);
  void charTouchMoved(float delta);
  void charTouchEnded(const engine::Vec2& point, double t, float dx);
  int nearestCharacter() const;
  // True when some part of the card's picture can be on the screen.
  bool isOnScreen(const MenuSet& set, const ParalaxSprite& card) const;

  engine::Layer* stage = nullptr;
  float stageScale = 1;
  engine::Sprite* background = nullptr;
  engine::LayerColor* backdrop = nullptr;
  engine::Sprite* backButton = nullptr;
  engine::Sprite* moreAppsButton = nullptr;
  engine::Label* moreAppsLabel = nullptr;
  engine::Sprite* settingsButton = nullptr;
  bool backKeyEnabled = true;
};
