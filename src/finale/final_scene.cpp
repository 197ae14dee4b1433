/*
 * Builds the closing screen of a lesson, starts its animation and carries out what its controls
 * do. Creation makes the finale timeline if the configuration has a description, places the nodes,
 * most of the moving ones beyond the screen's edges, then registers listeners and starts the first
 * phase. The timeline calls back when the buttons and the promotion should come in; without a
 * timeline both come in at the start. Control handlers silence what is playing before they act,
 * and leaving ends in closeScene(), whose closed flag lets the scene be popped only once.
 */
#include "finale/final_scene.h"

#include <algorithm>
#include <cctype>

#include "app/fonts.h"
#include "app/localizable_string.h"
#include "app/parameters.h"
#include "audio/audio_constructor.h"
#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/event_dispatcher.h"
#include "engine/services/analytics.h"
#include "lesson/current_animal_config.h"
#include "modelling/clay.h"
#include "modelling/dark_stripe_layer.h"
#include "modelling/main_figure_layer.h"
#include "modelling/text_contrast.h"
#include "modelling/touch_target.h"
#include "photo/share_scene.h"
#include "platform/photo_data.h"
#include "platform/platform_bridge.h"

namespace {

// A control whose frame is missing still has a place, so the layout and hit tests hold.
engine::Sprite* frameSprite(const char* frame) {
  if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame)) return sprite;
  engine::Log::diagnosticf("FinalScene", "the sprite frame %s is not loaded", frame);
  return engine::Sprite::create();
}

// Works byte by byte; the cast to unsigned char is needed because toupper is undefined for
// negative values. "Bunny" becomes "BUNNY", which gives the title's string key "BUNNY_FINISH".
std::string upperCase(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

engine::EventDispatcher& dispatcher() {
  return engine::Director::getInstance()->getEventDispatcher();
}

// True from 2:1 upwards: 2000 by 1000 gives 0.5 and counts as wide, 1920 by 1080 gives 0.5625 and
// does not.
bool wideScreen(float W, float H) {
  return H / W <= 0.5f;
}

}  // namespace

// ---- creation ----

engine::Scene* FinalScene::createScene(Clay* clay) {
  engine::Scene* scene = engine::Scene::create();
  if (FinalScene* layer = create(clay)) scene->addChild(layer);
  return scene;
}

FinalScene* FinalScene::create(Clay* clay) {
  auto* layer = new FinalScene();
  // Has to be set before init(), because setupGUI() takes the fallback figure from clay.
  layer->clay = clay;
  return engine::autoreleaseIf(layer, layer->init());
}

bool FinalScene::init() {
  const Parameters& p = *Parameters::getInstance();
  if (!initWithColor({255, 255, 255, 255}, float(p.visibleWidth), float(p.visibleHeight)))
    return false;
  AudioConstructor::stop();
  const CurrentAnimalConfig* config = CurrentAnimalConfig::instance;
  if (config && config->final360) {
    timeline = std::make_unique<FinaleTimeline>(*config->final360,
                                                FinaleTimeline::createFigure(*config->final360));
    figure = timeline->getFigure();
    // A timeline without a figure is dropped entirely, so the scene then behaves as if there were
    // no description: setupGUI() tries clay's picture and runFirstPhase() takes its branch without
    // a timeline.
    if (!figure) timeline.reset();
  }
  // The order matters: the first phase runs actions on nodes that setupGUI() creates, and the
  // timeline gets its listeners before its first action starts.
  setupGUI();
  addListeners();
  runFirstPhase();
  return true;
}

void FinalScene::setupGUI() {
  const Parameters& p = *Parameters::getInstance();
  const float W = float(p.visibleWidth), H = float(p.visibleHeight), F = float(p.figureAreaWidth);
  const float g = p.layoutScale;
  const CurrentAnimalConfig* config = CurrentAnimalConfig::instance;
  const std::string name = config ? config->name : "";
  const engine::Color3B color = config ? config->color : engine::Color3B{68, 203, 199};

  std::vector<std::string> images;
  for (int n = 1; n <= 21; ++n)
    images.push_back("Shared/Confetti/Confetti/cnft" + std::to_string(n) + ".png");
  confetti = Confeti::init("Shared/Confetti/Confetti.plist", images);
  confetti->setScale(H / 640);
  // The emitter sits below the bottom edge. With H = 960 the scale is 1.5 and y is -192.
  confetti->setPosition(W / 2, -0.2f * H);
  addChild(confetti.get(), 25);

  backButton = frameSprite("Button_ARROW.png");
  // The negative x scale mirrors the arrow picture.
  backButton->setScale(-g, g);
  backButton->setPosition(wideScreen(W, H) ? engine::Vec2(94 * g, 128 * g)
                                           : engine::Vec2(64 * g, 98 * g));
  addChild(backButton, 11);

  figureArea = engine::Sprite::create();
  figureArea->setContentSize({F, H});
  figureArea->setAnchorPoint({1, 0});
  figureArea->setPosition(W, H);
  if (engine::Sprite* stripe = DarkStripeLayer::create()) figureArea->addChild(stripe, 1);
  if (engine::Sprite* main = MainFigureLayer::create()) figureArea->addChild(main, 2);
  addChild(figureArea, 9);

  // The timeline's own figure takes precedence. With neither a timeline nor clay, figure stays
  // null, which the check before addChild allows for.
  if (!figure && clay) {
    // No finale: the finished figure as the modelling scene last showed it.
    figure = Figure::createWithSpriteFrameName(clay->getFigure360().getMainFigureImage());
    if (figure && config) {
      figure->setScale(p.textureScale);
      figure->setAnchorPoint(config->anchor);
      figure->setPosition(config->position);
    }
  }
  if (figure) addChild(figure.get(), 6);

  doneButton = frameSprite("DoneButton.png");
  doneButton->setScale(g);
  const engine::Size done = doneButton->getBoundingBox().size;
  // Parked a full button size beyond the bottom right corner; showButtons() flies it in.
  doneButton->setPosition(W + done.width, -done.height);
  addChild(doneButton, 32);

  const float cx = promotionCenterX();
  bubble = frameSprite("NextBubble.png");
  bubble->setScale(g);
  bubble->setPosition(cx - 179 * g, -1000 * g);
  addChild(bubble, 32);
  const engine::Size bubbleSize = bubble->getContentSize();
  engine::Label* invitation = engine::Label::createWithTTF(
      LocalizableString::get("NOW_MAKE_ME"), MENU_FONT, 57, engine::Size(),
      engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
  // The game's teal in a shade that reads on the white bubble (the pure teal is about 2:1).
  const engine::Color3B teal = text_contrast::readableOnWhite({68, 203, 199});
  invitation->setTextColor({teal.r, teal.g, teal.b, 255});
  invitation->setAnchorPoint({0.5f, 0.3f});
  invitation->setPosition(bubbleSize.width / 2, bubbleSize.height * 0.53f);
  // Inside the bubble's outline, clear of its corner dots and its tail: a longer invitation
  // (Russian, Japanese) shrinks to that.
  const engine::Size text = invitation->getContentSize();
  // An empty text would divide by zero. For a 400 by 200 bubble and a 370 by 62 text the limits
  // are 296 / 370 = 0.8 and 124 / 62 = 2, so the scale is 0.8; the 1.0 keeps short texts from
  // being enlarged.
  if (text.width > 0 && text.height > 0)
    invitation->setScale(std::min({1.0f, kBubbleTextWidth * bubbleSize.width / text.width,
                                   kBubbleTextHeight * bubbleSize.height / text.height}));
  bubble->addChild(invitation);

  promoted = AdAnimals::getInstance().getRandomAdAnimal(name);
  promotedPicture = promoted.imageName.empty()
                        ? nullptr
                        : engine::Sprite::create("Shared/Finish/" + promoted.imageName + ".jpg");
  // An empty sprite stands in, so later code can use promotedPicture without a null check. Hiding
  // the bubble also makes isClayMeClick() false, which keeps openPromotion() out of reach of
  // touches.
  if (!promotedPicture) {
    if (!promoted.imageName.empty())
      engine::Log::diagnostic("FinalScene", "no picture for " + promoted.imageName);
    promotedPicture = engine::Sprite::create();
    bubble->setVisible(false);  // nothing to promote
  }
  promotedPicture->setScale(g);
  promotedPicture->setAnchorPoint({0.5f, promoted.anchorY});
  promotedPicture->setPosition(cx + promoted.x * g, bubble->getBoundingBox().getMinY());
  addChild(promotedPicture, 0);

  finishTitle = engine::Label::createWithTTF(
      LocalizableString::get(upperCase(name) + "_FINISH"), MENU_FONT, 148, engine::Size(),
      engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
  finishTitle->setTextColor({color.r, color.g, color.b, 255});
  finishTitle->setAnchorPoint({0.5f, 0});
  finishTitle->setScale(g);
  // Shrinks in steps of 0.1 until the title fits. With W = 1280 the limit is 576, so a title 800
  // wide at scale 1 passes 0.8 (640) and stops at 0.7 (560). A step is taken only above 0.15, so
  // the scale stays positive even if the title never fits. The tilt is set after the loop because
  // it would change the bounding box being measured.
  while (finishTitle->getBoundingBox().size.width > 0.45f * W && finishTitle->getScale() > 0.15f)
    finishTitle->setScale(finishTitle->getScale() - 0.1f);
  finishTitle->setPosition(W / 4, H);
  finishTitle->setRotation(-30);
  addChild(finishTitle, 13);

  // Without a camera photoButton stays null, so code that uses it must check first, as
  // showButtons() and isPhotoButtonClick() do.
  if (PlatformBridge::canCamera()) {
    photoButton = frameSprite("PhotoButton.png");
    photoButton->setScale(g);
    const engine::Size photo = photoButton->getBoundingBox().size;
    photoButton->setPosition(W + photo.width, H + photo.height);
    addChild(photoButton, 32);
  }
}

float FinalScene::promotionCenterX() const {
  const Parameters& p = *Parameters::getInstance();
  const float W = float(p.visibleWidth), H = float(p.visibleHeight);
  return wideScreen(W, H) ? W * 0.3f : W / 2;
}

// ---- the finale ----

void FinalScene::runFirstPhase() {
  const Parameters& p = *Parameters::getInstance();
  const float W = float(p.visibleWidth), H = float(p.visibleHeight);
  // A figure area width of zero falls back to W, which makes the stretch factor 1 instead of
  // dividing by zero. Otherwise W / F widens the area to the full screen: 1280 / 320 = 4.
  const float F = p.figureAreaWidth > 0 ? float(p.figureAreaWidth) : W;
  std::vector<engine::FiniteTimeAction*> all = {
      engine::TargetedAction::create(figureArea, engine::ScaleTo::create(0.1f, W / F, 1)),
      engine::TargetedAction::create(
          finishTitle,
          engine::Spawn::create(
              engine::EaseElasticOut::create(engine::MoveTo::create(1.15f, {W / 4, 0.45f * H}),
                                             0.3f),
              engine::EaseElasticOut::create(engine::RotateTo::create(1.25f, 0), 0.3f)))};
  if (timeline) {
    // Both callbacks are set before firstPhase() builds the action, so they are in place by the
    // time it runs. They capture this, which works because the scene owns the timeline.
    timeline->onSecondPhase = [this] { showButtons(); };
    timeline->onTalking = [this] { showPromotion(); };
    all.push_back(timeline->firstPhase(confetti.get()));
  } else {
    all.push_back(engine::CallFunc::create([this] {
      confetti->play();
      showButtons();
      showPromotion();
    }));
  }
  runAction(engine::Spawn::create(all));
}

void FinalScene::showButtons() {
  const Parameters& p = *Parameters::getInstance();
  const float W = float(p.visibleWidth), H = float(p.visibleHeight);
  const float g = p.layoutScale;
  if (photoButton)
    photoButton->runAction(engine::EaseBackOut::create(
        engine::MoveTo::create(kButtonFlight, {W - 190 * g, H - 143 * g})));
  // doneEnabled turns true only after the flight of kButtonFlight seconds. It gates the remote's
  // done codes; touches are tested against wherever the button is at that moment.
  doneButton->runAction(engine::Sequence::create(
      engine::EaseBackOut::create(engine::MoveTo::create(kButtonFlight, {W - 200 * g, 195 * g})),
      engine::CallFunc::create([this] { doneEnabled = true; })));
}

void FinalScene::showPromotion() {
  const float g = Parameters::getInstance()->layoutScale;
  const float cx = promotionCenterX();
  const float bubbleHeight = bubble->getBoundingBox().size.height;
  // Bubble and picture share the same delay, flight time and easing, so they rise as one. The
  // bubble is placed by its centre, hence the added half height: its bottom edge and the picture's
  // anchor both end at 140 * g, level with each other as they were in setupGUI().
  bubble->runAction(
      engine::Sequence::create(engine::DelayTime::create(kBubbleDelay),
                               engine::EaseBackOut::create(engine::MoveTo::create(
                                   kBubbleFlight, {cx - 179 * g, 140 * g + bubbleHeight / 2}))));
  promotedPicture->runAction(
      engine::Sequence::create(engine::DelayTime::create(kBubbleDelay),
                               engine::EaseBackOut::create(engine::MoveTo::create(
                                   kBubbleFlight, {cx + promoted.x * g, 140 * g}))));
}

// ---- the controls ----

bool FinalScene::isBackButtonClick(const engine::Vec2& point) const {
  return touch_target::contains(backButton, point);
}

// The point must be in this layer's coordinates, since the bounding box of a child is expressed in
// its parent's space. The same holds for the other hit tests.
bool FinalScene::isDoneButtonClick(const engine::Vec2& point) const {
  return doneButton->getBoundingBox().containsPoint(point);
}

bool FinalScene::isPhotoButtonClick(const engine::Vec2& point) const {
  return photoButton && photoButton->getBoundingBox().containsPoint(point);
}

bool FinalScene::isClayMeClick(const engine::Vec2& point) const {
  if (!bubble->isVisible()) return false;
  return promotedPicture->getBoundingBox().containsPoint(point) ||
         bubble->getBoundingBox().containsPoint(point);
}

// Sent as an event instead of a call on the timeline, so it also works when there is none.
void FinalScene::silence() const {
  dispatcher().dispatchCustomEvent("AUDIO_FINISH", std::string("LIPS"));
}

void FinalScene::click() const {
  AudioConstructor::getAudioAction("T1", "SOUND_DESIGN", false, 0, false, 1.0f);
}

// The click is started after stop(), which would otherwise cut it off; the other handlers keep the
// same order.
void FinalScene::goBack() {
  AudioConstructor::stop();
  click();
  silence();
  closeScene();
}

void FinalScene::done() {
  AudioConstructor::stop();
  click();
  silence();
  // clay must outlive its own closeScene() call here, because the closeScene() that follows still
  // calls setFinished() on it.
  if (clay) clay->closeScene();
  closeScene();
  AudioConstructor::stop();
}

void FinalScene::openPromotion() {
  AudioConstructor::stop();
  click();
  silence();
  PlatformBridge::showParentControl(promoted.link);
  engine::Analytics::getInstance().logEvent("Open Ad character " + promoted.imageName);
}

// Returns without a picture. The photo arrives later through the DID_TAKE_PHOTO event, which leads
// to onPhoto().
void FinalScene::takePhoto() {
  AudioConstructor::stop();
  click();
  silence();
  PlatformBridge::openCamera();
  const CurrentAnimalConfig* config = CurrentAnimalConfig::instance;
  engine::Analytics::getInstance().logEvent("Camera", {{"from", config ? config->name : ""}});
}

// The card is created even if the scene has closed in the meantime, because creating it is what
// hands over the photo. Checking closed first would leave the photo without an owner.
void FinalScene::onPhoto(PhotoData* photo) {
  // The photo card owns the photo from here on, and says why when it cannot show it.
  engine::Scene* card = ShareScene::createScene(photo);
  if (!card || closed) return;
  engine::Director::getInstance()->pushScene(card);
}

// ---- leaving ----

void FinalScene::closeScene() {
  if (closed) return;
  closed = true;
  if (clay) clay->setFinished(false);
  engine::Director::getInstance()->popScene();
}
