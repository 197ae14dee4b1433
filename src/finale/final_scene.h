// FinalScene: what follows the last step of a lesson, pushed over the modelling scene. On a
// white screen the finished character is celebrated (the finale timeline: confetti and
// fireworks, a full turn, the narrator's praise, its own animation, then the pitched phrase
// while its mouth moves); then the done button (closes this scene and the lesson), the photo
// button (only with a camera: the camera's picture opens the photo card) and a speech bubble
// promoting a character of another set (its app or store page, behind the parental gate). The
// back arrow, the back key and the remote's back codes return to the modelling scene at its
// last step.
//
// A lesson whose character has no finale description still ends here: the figure stands still
// and the controls come in at once.
//
// Builds on the modelling scene, the finale timeline, AdAnimals, Confeti, Parameters, the
// string table, the audio sequencer, the platform bridge and the photo card. Engine thread.
#pragma once

#include <memory>

#include "engine/core/layer_color.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "finale/ad_animals.h"
#include "finale/finale_timeline.h"
#include "lesson/figure.h"
#include "modelling/confeti.h"

namespace engine {
class Scene;
class Touch;
struct RemoteControlEvent;
}  // namespace engine
class Clay;
struct PhotoData;

class FinalScene : public engine::LayerColor {
 public:
  static constexpr float kButtonFlight = 0.4f;
  static constexpr float kBubbleDelay = 1.0f;
  static constexpr float kBubbleFlight = 0.1f;
  // The share of the bubble's picture that its invitation may fill, across and up.
  static constexpr float kBubbleTextWidth = 0.74f;
  static constexpr float kBubbleTextHeight = 0.62f;

  // The scene over the modelling layer `clay`, with the back key; null clay is allowed
  // (the scene then has no lesson to close or hand back).
  static engine::Scene* createScene(Clay* clay);
  static FinalScene* create(Clay* clay);

  bool init() override;

  void goBack();
  void closeScene();
  // The done button's work: both scenes leave.
  void done();
  void openPromotion();
  void takePhoto();
  void onPhoto(PhotoData* photo);

  bool isBackButtonClick(const engine::Vec2& point) const;
  bool isDoneButtonClick(const engine::Vec2& point) const;
  bool isPhotoButtonClick(const engine::Vec2& point) const;
  bool isClayMeClick(const engine::Vec2& point) const;

  // ---- input (final_scene_input.cpp) ----
  bool onTouchBegan(engine::Touch* touch);
  void onTouchEnded(engine::Touch* touch);
  void onRemoteControl(const engine::RemoteControlEvent& event);

  bool isDoneEnabled() const { return doneEnabled; }
  bool isClosed() const { return closed; }
  FinaleTimeline* getTimeline() const { return timeline.get(); }
  engine::Sprite* getBackButton() const { return backButton; }
  engine::Sprite* getDoneButton() const { return doneButton; }
  engine::Sprite* getBubble() const { return bubble; }
  engine::Sprite* getPromotedPicture() const { return promotedPicture; }
  engine::Sprite* getPhotoButton() const { return photoButton; }
  engine::Sprite* getFigureArea() const { return figureArea; }
  engine::Label* getFinishTitle() const { return finishTitle; }
  const AdAnimal& getPromoted() const { return promoted; }
  Figure* getFigure() const { return figure.get(); }
  Clay* getClay() const { return clay; }

 protected:
  FinalScene() = default;

 private:
  void setupGUI();
  void addListeners();
  void runFirstPhase();
  // The buttons fly in (the second phase's start).
  void showButtons();
  // The bubble and the promoted picture come up (when the character starts talking).
  void showPromotion();
  // The bubble's and picture's x: the screen's middle, or 0.3 W on a wide screen.
  float promotionCenterX() const;
  void silence() const;
  void click() const;

  Clay* clay = nullptr;  // beneath this scene on the stack for as long as this scene lives
  bool backPressed = false;
  bool donePressed = false;
  bool promotionPressed = false;
  bool doneEnabled = false;
  engine::Sprite* backButton = nullptr;  // children of the layer from here on
  engine::Sprite* doneButton = nullptr;
  engine::Sprite* bubble = nullptr;
  engine::Sprite* promotedPicture = nullptr;
  AdAnimal promoted;
  engine::Sprite* photoButton = nullptr;
  bool photoPressed = false;
  engine::RefPtr<Confeti> confetti;
  engine::RefPtr<Figure> figure;
  engine::Sprite* figureArea = nullptr;
  engine::Label* finishTitle = nullptr;
  std::unique_ptr<FinaleTimeline> timeline;
  bool closed = false;
};
