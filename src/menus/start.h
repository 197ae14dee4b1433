// Start: the clay colours scene, between choosing a character and modelling it. It loads the
// character's lesson atlases and configuration, shows the name as a big title, the finished
// figure in the figure area, the clay balls in the colours to prepare, a line asking for that
// many colours and a pulsing START button, and speaks a short narration. A mixed colour's ball
// opens its formula; a basic colour's ball wiggles. Any other touch starts the lesson: the
// modelling scene replaces this one. Home or the back key returns to the carousel.
//
// When "<Name>/Start.xml" cannot be read ("Error parsing 5") the scene still offers START: the
// character's configuration is then made from its name alone, so the lesson can still be played.
// Builds on Parameters, the string table, TextureLoader, CurrentAnimalConfig, Figure, Title,
// the figure-area backgrounds and the modelling scene, and AudioConstructor. Engine thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/layer_color.h"
#include "engine/input/event_keyboard.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "menus/clay_color.h"

namespace engine {
class FiniteTimeAction;
class Scene;
class Touch;
class Event;
}  // namespace engine
class Figure;
class Sets;
class Title;

class Start : public engine::LayerColor {
 public:
  static constexpr int REMOTE_CLOSE = 99;
  static constexpr int REMOTE_START = 11;

  // name: "Bunny". The carousel's input lock is cleared once the scene is built.
  static engine::Scene* createScene(const std::string& name, Sets* carousel);
  static Start* create(const std::string& name);

  void loadTextures(const std::string& name);
  void parseAnimalConfig(const std::string& name);
  void setupGUI();
  void viewDidLoad();
  // The resting place of ball i of n on the bottom edge of the figure area.
  static engine::Vec2 getClayPosition(int i, int n);
  void claySceneWillLoad();
  void closeScene();
  bool isHomeButtonClick(const engine::Vec2& point) const;
  void onKeyReleased(engine::EventKeyboard::KeyCode key);
  void onRemoteControl(int code);

  bool onTouchBegan(engine::Touch* touch, engine::Event* event);
  void onTouchEnded(engine::Touch* touch, engine::Event* event);

  const std::string& getName() const { return name; }
  engine::Sprite* getHomeButton() const { return homeButton; }
  engine::Sprite* getStartButton() const { return startButton; }
  engine::Label* getStartLabel() const { return startLabel; }
  Title* getTitle() const { return title; }
  Figure* getFigure() const { return figure; }
  engine::Label* getPrepareLabel() const { return prepareLabel; }
  engine::Node* getFormulaLayer() const { return formulaLayer; }
  const std::vector<ClayColor>& getClays() const { return clays; }
  bool isBusy() const { return busy; }
  bool isClosingFormula() const { return closingFormula; }
  bool isIntroDone() const { return introDone; }
  bool isLeaving() const { return leaving; }
  const std::string& getStartAudio() const { return startAudio; }
  const std::string& getClayAudio() const { return clayAudio; }

 protected:
  Start() = default;

 private:
  bool initScene(const std::string& name);
  void addListeners();
  void openFormula(size_t i);
  void closeFormula();
  void wiggle(size_t i);
  void pulseStart();
  // Every ball but `except`, each after 0.1 s more than the one before, moving to where `place`
  // says in 0.2 s with a back-in ease.
  engine::FiniteTimeAction* othersMove(size_t except,
                                       const std::function<engine::Vec2(size_t)>& place) const;
  void replaceWithLesson();

  bool busy = false;
  bool closingFormula = false;
  engine::Node* formulaLayer = nullptr;
  bool introDone = false;
  bool leaving = false;  // the lesson or the carousel has been asked for; touches are over
  engine::Sprite* homeButton = nullptr;
  engine::Sprite* startButton = nullptr;
  engine::Label* startLabel = nullptr;
  Title* title = nullptr;
  Figure* figure = nullptr;
  engine::Label* prepareLabel = nullptr;
  std::vector<ClayColor> clays;
  bool homePressed = false;
  std::string startAudio;
  std::string clayAudio;
  std::string name;
  std::string colorHex;
};
