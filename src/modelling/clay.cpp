/*
 * Builds the modelling screen and runs its step loop. playNext() and playPrev() take a list of
 * records from the player and give it to play(), which chains their actions into one Speed action
 * on the layer; callbacks in that chain swap hands and parts between records and end in
 * stepDidEnd(), which puts up the resting picture and either goes on by itself or waits for the
 * child. Without a next step, finishLesson() leads to the final scene. Stopping the layer's
 * actions therefore cuts off a step together with its callbacks, and stepPlaying tells the player
 * which kind of "previous" is meant.
 */
#include "modelling/clay.h"

#include <cstdio>

#include "app/localizable_string.h"
#include "app/parameters.h"
#include "audio/audio_constructor.h"
#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/event_dispatcher.h"
#include "engine/io/settings_store.h"
#include "engine/render/camera.h"
#include "engine/trace/trace.h"
#include "finale/final_scene.h"
#include "lesson/current_animal_config.h"
#include "modelling/dark_stripe_layer.h"
#include "modelling/main_figure_layer.h"

namespace {

// The key under which stepDidEnd() schedules the timer and stopPromotionTimer() removes it; both
// must use the same one.
constexpr const char* kPromotionTimer = "playPromotionPhrase";

// A button whose frame is missing still has a place, so the layout and hit tests hold.
engine::Sprite* frameSprite(const char* frame) {
  if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame)) return sprite;
  engine::Log::diagnosticf("Clay", "the sprite frame %s is not loaded", frame);
  return engine::Sprite::create();
}

// The character of the lesson; a scene made without one lays itself out with these.
const CurrentAnimalConfig& character() {
  static const CurrentAnimalConfig nobody("", "ffffff", {0.5f, 0.5f}, {0, 0}, 0, 0);
  return CurrentAnimalConfig::instance ? *CurrentAnimalConfig::instance : nobody;
}

}  // namespace

// ---- creation ----

engine::Scene* Clay::createScene() {
  // The first step starts before the layer is in the scene, so code reached from layerDidLoad()
  // cannot count on isRunning(). Without a layer the caller still gets a scene, an empty one.
  engine::Scene* scene = engine::Scene::create();
  Clay* layer = create();
  if (!layer) return scene;
  layer->layerDidLoad();
  scene->addChild(layer);
  return scene;
}

Clay* Clay::create() {
  auto* clay = new Clay();
  return engine::autoreleaseIf(clay, clay->init());
}

bool Clay::init() {
  if (!Layer::init()) return false;
  // The shared factor too: a lesson left while sped up or paused (the back key with a finger
  // on next or in the 360 view) would otherwise build this one's steps without their sounds.
  setBoost(1.0f);
  setupCamera();
  setupGUI();
  addListeners();
  return true;
}

void Clay::layerDidLoad() {
  playNext();
}

// ---- layout ----

void Clay::setupCamera() {
  const Parameters& p = *Parameters::getInstance();
  // With no width in Parameters yet, the director's window size is used, so the projection does
  // not collapse to zero width.
  const engine::Size window =
      p.winSize.width > 0 ? p.winSize : engine::Director::getInstance()->getWinSize();
  const auto cx = static_cast<float>(p.visibleWidth / 2);
  const auto cy = static_cast<float>(p.visibleHeight / 2);
  camera = engine::Camera::createOrthographic(window.width, window.height, 0, 1000);
  camera->setCameraFlag(engine::CameraFlag::USER2);
  camera->setPosition(cx, cy);
  camera->setPositionZ(100);
  camera->lookAt({cx, cy, 0}, {0, 1, 0});
  addChild(camera);
  setCameraMask(CAMERA_FLAG, true);
}

// Centres of the three buttons. On 1024 × 768 with g = 1 and a 100 × 100 home picture the ratio is
// 0.75, giving next (960, 98), prev (64, 98) and home (974, 718). On 2000 × 1000 the ratio is
// exactly 0.5 and counts as wide: next (1906, 128), prev (94, 128), home (1920, 920). homeSize is
// the unscaled size, as g is applied here.
Clay::ButtonPlaces Clay::buttonPlaces(int W, int H, float g, const engine::Size& homeSize) {
  const auto w = static_cast<float>(W);
  const auto h = static_cast<float>(H);
  const float homeX = homeSize.width * g / 2;
  const float homeY = homeSize.height * g / 2;
  if (h / w <= 0.5f)
    return {{w - 30 * g - 64 * g, 98 * g + 30 * g},
            {64 * g + 30 * g, 98 * g + 30 * g},
            {w - 30 * g - homeX, h - 30 * g - homeY}};
  return {{w - 64 * g, 98 * g}, {64 * g, 98 * g}, {w - homeX, h - homeY}};
}

void Clay::setupGUI() {
  const Parameters& p = *Parameters::getInstance();
  const int W = p.visibleWidth, H = p.visibleHeight, F = p.figureAreaWidth;
  const float g = p.layoutScale;
  const auto w = static_cast<float>(W), h = static_cast<float>(H), f = static_cast<float>(F);

  engine::Sprite* background = engine::Sprite::create("Shared/GUI/white.png");
  if (!background) background = engine::Sprite::create();
  // The scale is the screen size itself, so the picture has to measure one by one to fit the
  // screen exactly.
  background->setScale(w, h);
  background->setAnchorPoint({0, 0});
  background->setPosition(0, 0);
  background->setGlobalZOrder(-1);
  addChild(background, 2);

  whitePanel = engine::Sprite::create("Shared/GUI/white.png");
  if (!whitePanel) whitePanel = engine::Sprite::create();
  whitePanel->setScale(f, h);
  whitePanel->setAnchorPoint({1, 1});
  whitePanel->setPosition(w, h);
  // Beneath the figure like the figure area's own backgrounds (see clay.h).
  whitePanel->setGlobalZOrder(-1);
  addChild(whitePanel, 6);

  figureArea = engine::Sprite::create();
  figureArea->setContentSize({f, h});
  figureArea->setAnchorPoint({1, 0});
  figureArea->setPosition(w, h);
  addChild(figureArea, 9);
  darkStripe = DarkStripeLayer::create();
  if (darkStripe) figureArea->addChild(darkStripe, 1);
  mainFigureLayer = MainFigureLayer::create();
  if (mainFigureLayer) figureArea->addChild(mainFigureLayer, 2);

  // Made ahead of the other buttons because the layout needs the size of its picture.
  homeButton = frameSprite("Button_HOME.png");
  const ButtonPlaces places = buttonPlaces(W, H, g, homeButton->getContentSize());
  nextButton = frameSprite("Button_ARROW.png");
  nextButton->setScale(g);
  nextButton->setPosition(places.next);
  addChild(nextButton, 11);
  prevButton = frameSprite("Button_ARROW.png");
  // The negative x scale mirrors the same arrow picture so that it points the other way.
  prevButton->setScale(-g, g);
  prevButton->setPosition(places.prev);
  prevButton->setVisible(false);
  addChild(prevButton, 11);
  homeButton->setScale(g);
  homeButton->setPosition(places.home);
  addChild(homeButton, 11);
  for (engine::Sprite* button : {nextButton, prevButton, homeButton})
    button->setGlobalZOrder(OVERLAY_Z);

  // Taken after scale and position are set, so the progress bar lines up with the middle of the
  // button as it is drawn.
  const engine::Rect homeBox = homeButton->getBoundingBox();
  statusBar = StatusBar::create();
  if (statusBar) {
    statusBar->setScale(g);
    statusBar->setPosition(w - f / 2, homeBox.getMidY());
    addChild(statusBar, 11);
  }

  const engine::Rect nextBox = nextButton->getBoundingBox();
  tutorial = Tutorial::create();
  if (tutorial) {
    const float width = tutorial->getContentSize().width;
    // Fits the hint to 0.8 of the figure area's width, without enlarging it on layouts where g is
    // at most 1. With f = 500, a hint 800 wide gets 0.5; one 200 wide would get 2 and is held at
    // 1, unless g is above 1.
    float k = width > 0 ? 0.8f * f / width : 1.0f;
    if (k > 1 && g <= 1) k = 1;
    tutorial->setScale(k);
    tutorial->setAnchorPoint({0.5f, -0.3f});
    tutorial->setPosition(w - f / 2, nextBox.getMidY());
    // Opacity and visibility do separate jobs: the hint rests transparent and showTutorial() fades
    // it in, while the visible flag carries the user's setting and decides whether it is run at
    // all.
    tutorial->setOpacity(0);
    tutorial->setVisible(engine::SettingsStore::getInstance().getBoolForKey("SHOW_TUTORIAL", true));
    addChild(tutorial, 11);
  }
  addViewNodes();
}

// ---- the step loop ----

engine::FiniteTimeAction* Clay::titleEntry(Title* title) {
  // Targeted at the title but run by the layer as part of the step, so the entry follows the
  // step's speed and stops with it.
  return engine::TargetedAction::create(
      title, engine::Spawn::create(
                 engine::EaseElasticOut::create(
                     engine::MoveTo::create(1.15f, title->getHomePosition()), 0.3f),
                 engine::EaseElasticOut::create(engine::RotateTo::create(1.25f, 0), 0.3f)));
}

engine::FiniteTimeAction* Clay::titleFor(const std::string& partType) {
  if (partTitle && partTitleKey == partType) {
    // An interrupted entry can leave the title in mid-air and tilted, so it is put straight to
    // rest.
    partTitle->stopAllActions();
    partTitle->setPosition(partTitle->getHomePosition());
    partTitle->setRotation(0);
    return nullptr;
  }
  // The key is stored even if the title cannot be made; the test above also asks for a title, so
  // the next step with this part tries again.
  partTitleKey = partType;
  if (partTitle) partTitle->removeFromParent();
  partTitle =
      Title::createWithTextAndColor(LocalizableString::get(partType), character().color, "Part");
  if (!partTitle) return nullptr;
  // The entry starts 100 above the resting place and tilted by 30 degrees; titleEntry() brings
  // both back.
  partTitle->setPosition(partTitle->getHomePosition() + engine::Vec2(0, 100));
  partTitle->setRotation(-30);
  addChild(partTitle.get(), 2);
  return titleEntry(partTitle.get());
}

// Shows the first record at once and queues the rest. For every record the sequence holds its
// action, if there is one, and then a call to advanceStepPiece(); stepDidEnd() closes it. Callers
// stop the previous step's actions first, since nothing here does.
void Clay::play(const std::vector<PNode>& records) {
  // The player always hands over at least the stop of a group; nothing to play is no step.
  if (records.empty()) return;
  stopPromotionTimer();
  setNormalStateForNextButton();
  showPreviousButtonIf(player.canPrev(false));
  stepPlaying = true;
  // Hands of an interrupted step that never came on would stay on the layer unseen.
  for (const auto& hands : pendingHands)
    if (hands.get() != currentHands.get()) hands->removeFromParent();
  pendingHands.clear();

  // The records are captured by copy because the callback runs long after the caller's list may be
  // gone. Each place in the sequence gets its own clone, as an action object keeps its own running
  // state.
  auto pieceAdvance = engine::CallFunc::create([this, records] { advanceStepPiece(records); });
  const PNode& first = records.front();
  if (!first.isDisappearance) {
    removeCurrentHands();
    setCurrentParts(first.newSprites);
    currentHands = first.hands.get();
  }
  engine::FiniteTimeAction* titleAnimation = titleFor(first.partType);

  std::vector<engine::FiniteTimeAction*> sequence;
  for (const PNode& record : records) {
    // Each call replaces the figure before it, so the last record's figure is the one left
    // standing while the step plays.
    setFigure(record.figure.get());
    if (record.isDisappearance) {
      setCurrentParts(record.previousSprites);
    } else if (record.hands) {
      // Replayed records can bring hands that still have a parent, and a node must leave it before
      // being added again.
      if (record.hands->getParent()) record.hands->removeFromParent();
      addChild(record.hands.get(), 6);
      pendingHands.push_back(record.hands);
    }
    if (record.action) sequence.push_back(record.action.get());
    sequence.push_back(pieceAdvance->clone());
  }
  // Copied out for the same reason as the records: the closing callback needs them when the step
  // is over.
  const std::string tag = records.back().tag;
  const FinalState last = records.back().finalState;
  sequence.push_back(engine::CallFunc::create([this, tag, last] { stepDidEnd(tag, last); }));

  engine::ActionInterval* whole = engine::Sequence::create(sequence);
  // Spawned inside the Speed action, so that fast-forwarding speeds up the title along with the
  // step.
  if (titleAnimation) whole = engine::Spawn::create(whole, titleAnimation);
  // Kept as a member so that setBoost() can change the speed of a step already under way.
  stepAction = engine::Speed::create(whole, boost);
  runAction(stepAction.get());
  traceStep("play");
}

// Runs of the game follow the lesson in the trace: which step, of how many, at what speed.
void Clay::traceStep(const char* op) const {
  engine::Trace::getInstance().write("step", {{"op", op},
                                              {"index", player.currentIndex},
                                              {"steps", player.steps.size()},
                                              {"boost", boost}});
}

// Runs after each record's action, takes down its hands and brings on the next record's hands and
// parts. With three records and the index at 0, the calls set it to 1, 2 and 3; the third finds no
// record and only removes the hands. A disappearance record brings on nothing here, since play()
// has already set its parts.
void Clay::advanceStepPiece(const std::vector<PNode>& records) {
  ++stepPieceIndex;
  removeCurrentHands();
  if (stepPieceIndex < static_cast<int>(records.size()) &&
      !records[stepPieceIndex].isDisappearance) {
    const PNode& record = records[stepPieceIndex];
    currentHands = record.hands.get();
    setCurrentParts(record.newSprites);
  }
}

// Replaces whatever the animations left behind with fresh sprites built from the final state, so
// the resting picture does not depend on where moving nodes stopped.
void Clay::stepDidEnd(const std::string& tag, const FinalState& last) {
  stepPieceIndex = 0;
  const Parameters& p = *Parameters::getInstance();
  const CurrentAnimalConfig& who = character();
  Figure* lastFigure = Figure::createWithSpriteFrameName(last.lastFigure);
  if (lastFigure) {
    lastFigure->setScale(p.textureScale);
    lastFigure->setAnchorPoint(who.anchor);
    lastFigure->setPosition(who.position);
  }
  // May be null when the frame is missing; the old figure is then taken down and none is shown.
  setFigure(lastFigure);

  std::vector<engine::RefPtr<AlphaSprite>> parts;
  const int n = static_cast<int>(last.images.size());
  for (int i = 0; i < n; ++i) {
    AlphaSprite* part = AlphaSprite::createWithSpriteFrameName(last.images[i]);
    // A missing picture is skipped, but i and n still count it, so the other parts keep their own
    // places.
    if (!part) continue;
    part->setScale(p.textureScale);
    part->setPosition(Parameters::getPositionForFigureComponent(i, n, tag));
    parts.emplace_back(part);
  }
  setCurrentParts(parts);

  if (player.canNext()) {
    nextButton->setVisible(true);
    runZoomAnimationForNextButton();
    showTutorial();
  }
  // Asked with true now that the step is over, where play() asks with false; playPrev() makes the
  // same distinction through stepPlaying.
  showPreviousButtonIf(player.canPrev(true));
  stepPlaying = false;
  traceStep("end");
  if (autoAdvance) {
    AudioConstructor::stop();
    playNext();
  } else {
    // The first phrase comes after 120 s of waiting, then one every 60 s, until play(),
    // finishLesson() or closeScene() removes the timer.
    schedule([this](float) { playPromotionPhrase(); }, PROMOTION_INTERVAL,
             engine::Node::REPEAT_FOREVER, PROMOTION_DELAY, kPromotionTimer);
  }
}

// Moves on, cutting off the running step. A current step that may not be skipped makes the call
// return before anything is stopped. An index outside the list has no step to ask, so it passes.
void Clay::playNext() {
  const int index = player.currentIndex;
  if (index >= 0 && index < static_cast<int>(player.steps.size()) &&
      !player.steps[index]->canSkip())
    return;
  AudioConstructor::stop();
  stopAllActions();
  removeCurrentHands();
  if (player.canNext()) {
    play(player.playNext());
    // The bar is left alone while there is no step to go back to.
    if (player.canPrev(false)) updateProgress(true);
    return;
  }
  finishLesson();
}

void Clay::finishLesson() {
  finished = true;
  autoAdvance = false;
  nextPressed = false;
  // The finger that fast-forwarded here lifts while `finished` ignores it: normal speed now,
  // or steps replayed after the final scene's back would run sped up and silent.
  setBoost(1.0f);
  stopAllActions();
  if (statusBar) statusBar->setOpacity(0);
  stepPlaying = false;
  // The complete figure from the 360 view replaces the last step's one if its frame can be found;
  // otherwise the figure stays as it is.
  const std::string& mainImage = figure360.getMainFigureImage();
  if (!mainImage.empty()) {
    if (Figure* whole = Figure::createWithSpriteFrameName(mainImage)) {
      const CurrentAnimalConfig& who = character();
      whole->setAnchorPoint(who.anchor);
      whole->setPosition(who.position);
      whole->setScale(Parameters::getInstance()->textureScale);
      setFigure(whole);
    }
  }
  const Parameters& p = *Parameters::getInstance();
  // Gathers the loose parts at one point in the right half: on a 1000 × 600 screen that is (750,
  // 300).
  for (const auto& part : currentParts)
    part->setPosition(0.75f * p.visibleWidth, 0.5f * p.visibleHeight);
  stopPromotionTimer();
  // A lesson without steps ends while its scene is being made: the final scene follows once
  // this scene is on the stack, or it would land beneath it.
  if (isRunning())
    engine::Director::getInstance()->pushScene(FinalScene::createScene(this));
  else
    finalPending = true;
}

void Clay::onEnter() {
  Layer::onEnter();
  if (!finalPending) return;
  // Cleared before the push, because onEnter() runs again when the final scene is popped and would
  // otherwise push another one.
  finalPending = false;
  engine::Director::getInstance()->pushScene(FinalScene::createScene(this));
}

void Clay::playPrev() {
  stopAllActions();
  removeCurrentHands();
  if (!player.canPrev(!stepPlaying)) return;
  // stepPlaying is read for the player before play() sets it to true, so canPrev() and playPrev()
  // get the same answer.
  play(player.playPrev(!stepPlaying));
  updateProgress(false);
}

void Clay::updateProgress(bool withSound) {
  if (!statusBar) return;
  // The last index gives a full bar: with five steps, index 2 gives 2 / 4 = 0.5 and index 4 gives
  // 1.
  const int steps = static_cast<int>(player.steps.size());
  // A one-step lesson has no way to go: it stays at the start rather than dividing by zero.
  const float progress = steps > 1 ? static_cast<float>(player.currentIndex) / (steps - 1) : 0.0f;
  statusBar->setProgress(progress, withSound);
}

// Swaps the figure and hands the old one's visibility to the new one, so a hidden figure stays
// hidden across steps. Null only takes the old one down; the next figure then starts visible.
void Clay::setFigure(Figure* newFigure) {
  bool visible = true;
  // Holds a reference so that the old figure outlives its removal from the layer, even when the
  // same figure is passed in again.
  engine::RefPtr<Figure> old = figure;
  if (old) {
    visible = old->isVisible();
    old->removeFromParent();
  }
  figure = newFigure;
  if (!newFigure) return;
  newFigure->setVisible(visible);
  addChild(newFigure, 6);
}

void Clay::setCurrentParts(const std::vector<engine::RefPtr<AlphaSprite>>& parts) {
  // The list given may be the one shown; keep it alive while the old one is taken down.
  const std::vector<engine::RefPtr<AlphaSprite>> next = parts;
  for (const auto& part : currentParts)
    part->removeFromParent();
  currentParts.clear();
  for (const auto& part : next) {
    // Empty entries are dropped, so currentParts holds no null and other code can use its parts
    // without a check.
    if (!part) continue;
    if (part->getParent()) part->removeFromParent();
    currentParts.push_back(part);
    addChild(part.get(), 5, "PART");
  }
}

void Clay::removeCurrentHands() {
  if (!currentHands) return;
  currentHands->removeFromParent();
  // Clearing the pointer lets the several callers overlap: a second call finds nothing to do.
  currentHands = nullptr;
}

void Clay::showPreviousButtonIf(bool can) {
  prevButton->setVisible(can);
}

// The factor lives in three places that must agree: the member for the next step's Speed action,
// Parameters for code outside this class, and the action now held, if there is one.
void Clay::setBoost(float factor) {
  boost = factor;
  Parameters::getInstance()->boost = factor;
  if (stepAction) stepAction->setSpeed(factor);
}

// ---- waiting for the child ----

void Clay::stopPromotionTimer() {
  unschedule(kPromotionTimer);
}

// Run on the layer, so the stopAllActions() of the next move or of closing also ends this action.
void Clay::playPromotionPhrase() {
  runAction(AudioConstructor::narration(PROMOTION_PHRASE, "", true));
}

void Clay::runZoomAnimationForNextButton() {
  const float g = Parameters::getInstance()->layoutScale;
  // Three pulses and a rest of 1 s make a cycle of 2.5 s, ending at the normal scale g. It runs on
  // the button, not the layer, so stopping the step does not end it; setNormalStateForNextButton()
  // does.
  nextButton->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::ScaleTo::create(0.2f, 1.2f * g), engine::ScaleTo::create(0.3f, 0.9f * g),
      engine::ScaleTo::create(0.2f, 1.2f * g), engine::ScaleTo::create(0.3f, 0.9f * g),
      engine::ScaleTo::create(0.2f, 1.2f * g), engine::ScaleTo::create(0.3f, g),
      engine::DelayTime::create(1.0f))));
}

void Clay::setNormalStateForNextButton() {
  // Stopped before the scale is set, or the pulse would go on changing it.
  nextButton->stopAllActions();
  nextButton->setScale(Parameters::getInstance()->layoutScale);
  if (!tutorial) return;
  tutorial->stopAllActions();
  tutorial->reset();
  tutorial->setOpacity(0);
}

void Clay::showTutorial() {
  if (!tutorial || !tutorial->isVisible()) return;
  // Repeats until setNormalStateForNextButton() stops it, with 5 s between rounds in which the
  // hint is transparent.
  tutorial->runAction(engine::RepeatForever::create(
      engine::Sequence::create(engine::FadeIn::create(0.2f), tutorial->getAction(),
                               engine::FadeOut::create(0.2f), engine::DelayTime::create(5.0f))));
}

// ---- leaving ----

void Clay::closeScene() {
  // A second request, for instance while the scene is still on its way out, must not pop the scene
  // beneath as well.
  if (closed) return;
  closed = true;
  // stopAllActions() does not reach scheduled timers, so this one is removed separately.
  stopPromotionTimer();
  stopAllActions();
  AudioConstructor::stop();
  engine::Director* director = engine::Director::getInstance();
  director->getEventDispatcher().dispatchCustomEvent("animalWillClose");
  stepAction = nullptr;
  CurrentAnimalConfig::destroyInstance();
  director->popScene();
}
