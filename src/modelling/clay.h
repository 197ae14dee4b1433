// Clay: the modelling scene, on which a character's lesson is played step by step. It owns the
// lesson player of the current character, shows the figure and its loose parts as they should
// look after each step, plays each step's records (figure sprites, 3D hands, narration) as one
// speed-controlled sequence, and shows the part name as a title, the progress bar, the next /
// previous / home buttons and the swipe hint. A touch outside the three buttons opens the 360
// mode (clay_mode360.cpp); holding next fast-forwards; after the last step the final scene is
// pushed over this one.
//
// The screen: W × H visible, the figure area of width F at the right edge (figure, parts being
// joined, hands), the left area of width W − F (loose pieces and titles).
//
// Drawing order: the figure area's backgrounds would cover the figure, parts and hands at the
// z-orders the layout uses, so every background sprite is drawn at global z −1 (the dark stripe
// just above the grey), beneath the lesson's content; see main_figure_layer.h. In the 360 mode
// the widened backgrounds go up to BACKDROP_Z_360 to cover the paused step, and what the mode
// shows (the 360 view, its title) and the buttons are drawn at OVERLAY_Z above them.
//
// Builds on the lesson player and records, the hands, progress bar, tutorial hint and titles,
// the audio sequencer, Parameters and the string table. Engine thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/actions/speed.h"
#include "engine/core/layer.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/sprite.h"
#include "finale/figure360.h"
#include "lesson/alpha_sprite.h"
#include "lesson/figure.h"
#include "lesson/p_node.h"
#include "lesson/player.h"
#include "modelling/status_bar.h"
#include "modelling/title.h"
#include "modelling/tutorial.h"

namespace engine {
class Camera;
class Scene;
class Touch;
struct RemoteControlEvent;
}  // namespace engine

class Clay : public engine::Layer {
 public:
  // Which PNode record of the step being played is playing (0 = the first). One modelling
  // scene exists at a time, so it is process-wide.
  static inline int stepPieceIndex = 0;

  static constexpr int CAMERA_FLAG = 4;
  static constexpr float FAST_FORWARD_DELAY = 1.0f;
  static constexpr float SPEED_UP_INTERVAL = 0.2f;
  static constexpr unsigned SPEED_UP_TICKS = 10;
  static constexpr float BOOST_STEP = 2.0f;
  static constexpr float PROMOTION_DELAY = 120.0f;
  static constexpr float PROMOTION_INTERVAL = 60.0f;
  static constexpr int FRAMES_PER_INCH = 46;
  static constexpr float BACKDROP_Z_360 = 0.5f;
  static constexpr float OVERLAY_Z = 1.0f;
  static constexpr const char* PROMOTION_PHRASE =
      "[{encouragement},{encouragement2},{encouragement3},{encouragement4},{encouragement5},"
      "{encouragement6},{encouragement7},{encouragement8},{encouragement9},{encouragement10},"
      "{encouragement11},{encouragement12}]";

  // The scene of the current character's lesson, its first step already started. Needs
  // CurrentAnimalConfig::instance and the character's atlases.
  static engine::Scene* createScene();
  // The layer, built and laid out; null when the layer cannot be initialised.
  static Clay* create();

  bool init() override;
  void onEnter() override;
  void layerDidLoad();

  // ---- the step loop ----
  void play(const std::vector<PNode>& records);
  void playNext();
  void playPrev();
  void setFigure(Figure* figure);
  void setCurrentParts(const std::vector<engine::RefPtr<AlphaSprite>>& parts);
  void setBoost(float factor);
  void closeScene();

  // ---- the 360 mode (clay_mode360.cpp) ----
  void prepareForPrepare360(const engine::Vec2& point);
  void prepareFor360();
  void move360(const engine::Vec2& point);
  void clearAfter360();
  // The frame index a drag from dragStart to point turns to: 46 frames per inch of travel,
  // rightward and upward counting up, truncated toward zero.
  static int frameIndexForDrag(const engine::Vec2& dragStart, const engine::Vec2& point, float dpi);

  // ---- input ----
  bool isNextButtonClick(const engine::Vec2& point) const;
  bool isPrevButtonClick(const engine::Vec2& point) const;
  bool isHomeButtonClick(const engine::Vec2& point) const;
  bool onTouchBegan(engine::Touch* touch);
  void onTouchMoved(engine::Touch* touch);
  void onTouchEnded(engine::Touch* touch);
  void onRemoteControl(const engine::RemoteControlEvent& event);
  void checkPressingAndRunWithBoostIfPressed();
  void speedUpBoost();

  // ---- waiting for the child ----
  void playPromotionPhrase();
  void runZoomAnimationForNextButton();
  void setNormalStateForNextButton();
  void showTutorial();

  // Where the buttons rest on a screen, the wide-screen (H / W ≤ 0.5) places 30g further in.
  struct ButtonPlaces {
    engine::Vec2 next;
    engine::Vec2 prev;
    engine::Vec2 home;
  };
  static ButtonPlaces buttonPlaces(int W, int H, float g, const engine::Size& homeSize);

  // The final scene clears it when it leaves, so the lesson is responsive again.
  void setFinished(bool value) { finished = value; }

  bool isFinished() const { return finished; }
  bool isStepPlaying() const { return stepPlaying; }
  engine::Speed* getStepAction() const { return stepAction.get(); }
  StatusBar* getStatusBar() const { return statusBar; }
  Tutorial* getTutorial() const { return tutorial; }
  Player& getPlayer() { return player; }
  engine::Sprite* getNextButton() const { return nextButton; }
  engine::Sprite* getPrevButton() const { return prevButton; }
  engine::Sprite* getHomeButton() const { return homeButton; }
  bool isHomePressed() const { return homePressed; }
  bool isNextPressed() const { return nextPressed; }
  bool isPrevPressed() const { return prevPressed; }
  Figure* getFigure() const { return figure.get(); }
  const std::vector<engine::RefPtr<AlphaSprite>>& getCurrentParts() const { return currentParts; }
  Title* getPartTitle() const { return partTitle.get(); }
  const std::string& getPartTitleKey() const { return partTitleKey; }
  engine::Node* getCurrentHands() const { return currentHands.get(); }
  engine::Sprite* getWhitePanel() const { return whitePanel; }
  engine::Sprite* getFigureArea() const { return figureArea; }
  engine::Camera* getCamera() const { return camera; }
  const engine::Vec2& getDragStart() const { return dragStart; }
  Title* getTitle360() const { return title360.get(); }
  bool isAutoAdvance() const { return autoAdvance; }
  float getBoost() const { return boost; }
  bool isIn360() const { return in360; }
  Figure360& getFigure360() { return figure360; }

 protected:
  Clay() = default;

 private:
  void setupCamera();
  void setupGUI();
  void addListeners();
  // The part title of a step: the one shown when it names the same part, else a new one that
  // drops in (its animation is returned, null when the title stays).
  engine::FiniteTimeAction* titleFor(const std::string& partType);
  // The figure and parts of the last record's final state, the buttons and the wait.
  void stepDidEnd(const std::string& tag, const FinalState& last);
  void advanceStepPiece(const std::vector<PNode>& records);
  void traceStep(const char* op) const;
  void removeCurrentHands();
  void showPreviousButtonIf(bool can);
  void updateProgress(bool withSound);
  void stopPromotionTimer();
  void finishLesson();
  // The place of the drop-in titles' entry: home in 1.15 s, upright in 1.25 s, elastic.
  static engine::FiniteTimeAction* titleEntry(Title* title);
  // The four 0.1 s layout changes into or out of the 360 mode.
  engine::FiniteTimeAction* layoutChanges(bool into360);
  // The 360 view's nodes on the layer: pictures at z 6, parts and call-outs at 15.
  void addViewNodes();
  // The backgrounds' global z: beneath the step, or over it while the 360 mode is open.
  void setBackdropOverStep(bool over);

  bool finished = false;
  bool stepPlaying = false;
  engine::RefPtr<engine::Speed> stepAction;
  StatusBar* statusBar = nullptr;  // children of the layer from here on
  Tutorial* tutorial = nullptr;
  Player player;
  engine::Sprite* nextButton = nullptr;
  engine::Sprite* prevButton = nullptr;
  engine::Sprite* homeButton = nullptr;
  bool homePressed = false;
  bool nextPressed = false;
  bool prevPressed = false;
  engine::RefPtr<Figure> figure;
  std::vector<engine::RefPtr<AlphaSprite>> currentParts;
  engine::RefPtr<Title> partTitle;
  std::string partTitleKey;
  engine::RefPtr<engine::Node> currentHands;
  engine::Sprite* whitePanel = nullptr;
  engine::Sprite* figureArea = nullptr;
  engine::Sprite* darkStripe = nullptr;
  engine::Sprite* mainFigureLayer = nullptr;
  Figure360 figure360;
  engine::Vec2 dragStart{0, 0};
  engine::RefPtr<Title> title360;
  bool autoAdvance = false;
  float boost = 1.0f;
  bool in360 = false;
  engine::Camera* camera = nullptr;
  // Every hands node the step being played put on the layer.
  std::vector<engine::RefPtr<Hands>> pendingHands;
  bool closed = false;
  bool finalPending = false;  // the lesson ended before the scene was on screen
};
