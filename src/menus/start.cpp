/*
 * Runs the screen before a modelling lesson: it shows the character and its balls of clay, lets
 * the child look at a ball's formula, and then goes on to the lesson or back. createScene() builds
 * the layer completely before viewDidLoad() starts the entry, which animates what setupGUI()
 * placed out of sight. After that the flags busy, closingFormula and leaving hold back touches
 * during movements, and introDone tells whether a full exit can be played. CurrentAnimalConfig is
 * filled here, left for the lesson, and destroyed on the way back.
 */
#include "menus/start.h"

#include <cctype>

#include "app/fonts.h"
#include "app/localizable_string.h"
#include "app/parameters.h"
#include "app/texture_loader.h"
#include "audio/audio_constructor.h"
#include "engine/actions/delay_time.h"
#include "engine/actions/ease_actions.h"
#include "engine/actions/fade_actions.h"
#include "engine/actions/instant_actions.h"
#include "engine/actions/move_actions.h"
#include "engine/actions/repeat.h"
#include "engine/actions/rotate_actions.h"
#include "engine/actions/scale_actions.h"
#include "engine/actions/sequence.h"
#include "engine/actions/spawn.h"
#include "engine/actions/targeted_action.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/event_custom.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener_custom.h"
#include "engine/input/event_listener_keyboard.h"
#include "engine/input/event_listener_touch_one_by_one.h"
#include "engine/input/touch.h"
#include "engine/io/file_utils.h"
#include "engine/text/word_join.h"
#include "lesson/current_animal_config.h"
#include "lesson/figure.h"
#include "menus/sets.h"
#include "menus/start_config.h"
#include "modelling/clay.h"
#include "modelling/dark_stripe_layer.h"
#include "modelling/main_figure_layer.h"
#include "modelling/title.h"
#include "modelling/touch_target.h"

namespace {

std::string upperCase(std::string text) {
  // std::toupper is undefined for negative values, which bytes above 127 become where char is
  // signed, hence the cast to unsigned char.
  for (char& c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

engine::FiniteTimeAction* backIn(engine::ActionInterval* action) {
  return engine::EaseBackIn::create(action);
}

}  // namespace

// ---- creation -------------------------------------------------------------------------------

engine::Scene* Start::createScene(const std::string& name, Sets* carousel) {
  engine::Scene* scene = engine::Scene::create();
  if (Start* layer = create(name)) {
    scene->addChild(layer);
    layer->viewDidLoad();
  }
  // The carousel is unlocked even when no layer could be made; the scene is then empty.
  if (carousel) carousel->setInputLocked(false);
  return scene;
}

Start* Start::create(const std::string& name) {
  auto* layer = new Start();
  return engine::autoreleaseIf(layer, layer->initScene(name));
}

// The order matters: the textures come before the configuration, which looks up the figure's frame
// by name, and setupGUI() needs the clays and figure that parsing provides.
bool Start::initScene(const std::string& characterName) {
  const Parameters* p = Parameters::getInstance();
  if (!initWithColor(engine::Color4B{255, 255, 255, 255}, static_cast<float>(p->visibleWidth),
                     static_cast<float>(p->visibleHeight)))
    return false;
  // The white fill goes beneath the figure area's backgrounds (global z -1), as the modelling
  // scene's missing fill lets them show there.
  setGlobalZOrder(-2);
  loadTextures(characterName);
  parseAnimalConfig(characterName);
  setupGUI();
  addListeners();
  return true;
}

void Start::loadTextures(const std::string& characterName) {
  name = characterName;
  TextureLoader::parseAndLoad(characterName);
}

void Start::parseAnimalConfig(const std::string& characterName) {
  const Parameters* p = Parameters::getInstance();
  const std::string text =
      engine::FileUtils::getInstance().getStringFromFile(StartConfig::pathFor(characterName));
  StartConfig config;
  if (!StartConfig::parse(text, p->getLanguage(), config)) {
    engine::Log::console("Error parsing 5");
    // START must still lead to the lesson, which needs a configuration: one from the name.
    if (!CurrentAnimalConfig::instance)
      CurrentAnimalConfig::create(characterName, "", {0.5f, 0.5f}, {0, 0}, 0, 0);
    return;
  }
  colorHex = config.colorHex;
  figure = Figure::createWithSpriteFrameName(config.img);
  const engine::Vec2 anchor(config.anchorPointX, config.anchorPointY);
  const auto dx = static_cast<float>(config.persOffsetX * static_cast<double>(p->layoutScale));
  const auto dy = static_cast<float>(config.persOffsetY * static_cast<double>(p->layoutScale));
  engine::Size size(0, 0);
  // The size is in screen units: a 400 x 300 frame at textureScale 0.5 gives 200 x 150. With no
  // figure it stays 0 x 0.
  if (figure)
    size = {figure->getContentSize().width * p->textureScale,
            figure->getContentSize().height * p->textureScale};
  // An earlier configuration that nobody closed would otherwise be lost.
  CurrentAnimalConfig::destroyInstance();
  CurrentAnimalConfig::create(characterName, colorHex, anchor, size, dx, dy);
  for (const StartClay& clay : config.clays)
    clays.emplace_back(clay.src, engine::Vec2(0, 0), clay.key, clay.colorS, clay.colorM,
                       clay.colorE, config.claysAnchorY, config.claysScale);
  startAudio = config.startAudio;
  clayAudio = config.clayAudio;
}

// Divides the figure area at the right into n + 1 equal parts and puts ball i on a dividing line.
// With W 2000, F 1500 and n 4 the parts are 300 wide and the balls stand at 800, 1100, 1400 and
// 1700. At y 0 the upper half of a centred ball shows.
engine::Vec2 Start::getClayPosition(int i, int n) {
  const Parameters* p = Parameters::getInstance();
  const auto W = static_cast<float>(p->visibleWidth);
  const auto F = static_cast<float>(p->figureAreaWidth);
  return {W - F + F * static_cast<float>(i + 1) / static_cast<float>(n + 1), 0};
}

// Places the nodes as the entry expects to find them: title above the screen, balls below it,
// start button and label scaled to no width. The home button and the figure stand in their places
// at once.
void Start::setupGUI() {
  const Parameters* p = Parameters::getInstance();
  const int Wi = p->visibleWidth;
  const int Hi = p->visibleHeight;
  const int Fi = p->figureAreaWidth;
  const auto W = static_cast<float>(Wi);
  const auto H = static_cast<float>(Hi);
  const auto F = static_cast<float>(Fi);
  const float ls = p->layoutScale;
  const float ts = p->textureScale;
  const bool shortScreen = H / W <= 0.5f;
  const int n = static_cast<int>(clays.size());

  engine::Sprite* figureArea = engine::Sprite::create();
  figureArea->setContentSize({F, H});
  figureArea->addChild(DarkStripeLayer::create(), 1);
  figureArea->addChild(MainFigureLayer::create(), 2);
  figureArea->setAnchorPoint({1, 0});
  figureArea->setPosition(W, H);
  addChild(figureArea, 9);

  homeButton = engine::Sprite::createWithSpriteFrameName("Button_HOME.png");
  // An empty sprite stands in for a missing frame, so the rest of the class can use homeButton
  // without a null test; startButton is treated alike.
  if (!homeButton) homeButton = engine::Sprite::create();
  homeButton->setScale(ls);
  const engine::Size home = homeButton->getContentSize();
  // Fits the button into the top right corner: 200 units wide at ls 0.5, its centre lies 50 from
  // the edge. Screens at least twice as wide as high move it 30 * ls further in on both axes.
  engine::Vec2 homeAt(W - home.width * ls / 2, H - home.height * ls / 2);
  if (shortScreen) homeAt -= engine::Vec2(30 * ls, 30 * ls);
  homeButton->setPosition(homeAt);
  addChild(homeButton, 11);

  const CurrentAnimalConfig* config = CurrentAnimalConfig::instance;
  const engine::Color3B titleColor = config ? config->color : engine::Color3B{0, 0, 0};
  title =
      Title::createWithTextAndColor(LocalizableString::get(upperCase(name)), titleColor, "START");
  if (title) {
    const engine::Vec2 homePosition = title->getHomePosition();
    title->setPosition(homePosition.x, homePosition.y + 200 * ls + title->getContentSize().width);
    // Shrinks the title in steps of 0.1 until it fits 90% of the figure area: with F 1000 a title
    // 1250 wide ends at scale 0.7, or 875. The second test ends the loop for a text that will not
    // fit. The rotation comes later, since it would change the measured box.
    while (title->getBoundingBox().size.width > 0.9f * F && title->getScale() > 0.1f)
      title->setScale(title->getScale() - 0.1f);
    title->setRotation(-30);
    addChild(title, 20);
  }

  if (figure && config) {
    figure->setScale(ts);
    figure->setAnchorPoint(config->anchor);
    figure->setPosition(config->position);
    addChild(figure, 6);
  }

  startButton = engine::Sprite::createWithSpriteFrameName("StartButton.png");
  if (!startButton) startButton = engine::Sprite::create();
  startButton->setScale(0);
  startButton->setPosition(static_cast<float>((Wi - Fi) / 2), static_cast<float>(Hi / 2));
  addChild(startButton, 0);
  const engine::Size button = startButton->getContentSize();
  startLabel = engine::Label::createWithTTF(LocalizableString::get("START"), MENU_FONT, 80);
  startLabel->setColor(engine::Color3B::WHITE);
  startLabel->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
  startLabel->setAnchorPoint({0.5f, 0.45f});
  // Half of the reduced size puts the label 15 left of the button's centre and 7.5 below it, in
  // the button's own unscaled units.
  startLabel->setPosition((button.width - 30) * 0.5f, (button.height - 15) * 0.5f);
  while (startLabel->getBoundingBox().size.width > 0.75f * button.width &&
         startLabel->getScale() > 0.1f)
    startLabel->setScale(startLabel->getScale() - 0.1f);
  startButton->addChild(startLabel);

  for (int i = 0; i < n; ++i) {
    engine::Sprite* ball = clays[static_cast<size_t>(i)].sprite.get();
    ball->setAnchorPoint({0.5f, 0.5f});
    // A ball 200 high at ts 1 waits with its centre at -215, wholly below the screen.
    ball->setPosition(getClayPosition(i, n).x, -(ball->getContentSize().height + 230) * ts * 0.5f);
    addChild(ball, 20);
  }

  // Blanks join the three pieces, but not next to Chinese or Japanese, which set a number
  // right against its words.
  prepareLabel = engine::Label::createWithTTF(
      engine::text::joinWords(
          {LocalizableString::get("PREPARE"), itoa(n), LocalizableString::get("COLORS_OF_CLAY")}),
      APP_FONT, 80 * ls);
  prepareLabel->setAlignment(engine::TextHAlignment::CENTER);
  prepareLabel->setColor(engine::Color3B{124, 144, 154});
  // No width at first. The entry scales it to 1 rather than ls, because the font size already
  // contains the layout scale.
  prepareLabel->setScale(0, ts);
  prepareLabel->setPosition(static_cast<float>(Wi - Fi / 2), H * 0.2f);
  addChild(prepareLabel, 20);
}

void Start::addListeners() {
  engine::EventDispatcher& dispatcher = engine::Director::getInstance()->getEventDispatcher();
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
  engine::EventListenerTouchOneByOne* touches = engine::EventListenerTouchOneByOne::create();
  touches->setSwallowTouches(true);
  touches->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
  touches->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
  // A cancelled touch forgets the home press, so a later release cannot close the screen through
  // it.
  touches->onTouchCancelled = [this](engine::Touch*, engine::Event*) { homePressed = false; };
  dispatcher.addEventListenerWithSceneGraphPriority(touches, this);
  engine::EventListenerKeyboard* keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](engine::EventKeyboard::KeyCode key, engine::Event*) {
    onKeyReleased(key);
  };
  dispatcher.addEventListenerWithSceneGraphPriority(keys, this);
}

// ---- entry ----------------------------------------------------------------------------------

void Start::viewDidLoad() {
  // The parts of the entry run side by side, staggered by their delays. They are wrapped in
  // TargetedAction so that this layer runs them, and its stopAllActions() ends the whole entry at
  // once.
  const float ls = Parameters::getInstance()->layoutScale;
  AudioConstructor::stopBackgroundMusic();
  const int n = static_cast<int>(clays.size());
  std::vector<engine::FiniteTimeAction*> entry{engine::TargetedAction::create(
      startButton,
      engine::Sequence::create(engine::DelayTime::create(0.6f),
                               engine::EaseBackOut::create(engine::ScaleTo::create(0.3f, ls))))};
  if (title)
    entry.push_back(engine::TargetedAction::create(
        title, engine::Sequence::create(
                   engine::DelayTime::create(0.2f),
                   engine::Spawn::create(
                       engine::EaseElasticOut::create(
                           engine::MoveTo::create(1.15f, title->getHomePosition()), 0.3f),
                       engine::EaseElasticOut::create(engine::RotateTo::create(1.25f, 0), 0.3f)))));
  entry.push_back(engine::TargetedAction::create(
      prepareLabel,
      engine::Sequence::create(engine::DelayTime::create(0.4f),
                               engine::EaseBackOut::create(engine::ScaleTo::create(0.3f, 1.0f)))));
  for (int i = 0; i < n; ++i)
    entry.push_back(engine::TargetedAction::create(
        clays[static_cast<size_t>(i)].sprite.get(),
        engine::Sequence::create(
            engine::DelayTime::create(0.6f + 0.1f * static_cast<float>(i)),
            engine::EaseBackOut::create(engine::MoveTo::create(0.2f, getClayPosition(i, n))))));
  if (!startAudio.empty() || !clayAudio.empty())
    entry.push_back(AudioConstructor::narration(startAudio + "+" + clayAudio, ""));
  // introDone is set only when the sequence runs to its end; a stop on the way leaves it false,
  // and claySceneWillLoad() then skips the exit animation.
  runAction(engine::Sequence::create(engine::Spawn::create(entry), engine::CallFunc::create([this] {
                                       pulseStart();
                                       introDone = true;
                                     })));
}

void Start::pulseStart() {
  // Three swells of 0.5 s and a pause of 1 s make a cycle of 2.5 s; the last swell ends at exactly
  // ls, so the button rests at its normal size.
  const float ls = Parameters::getInstance()->layoutScale;
  startButton->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::ScaleTo::create(0.2f, 1.1f * ls), engine::ScaleTo::create(0.3f, 0.9f * ls),
      engine::ScaleTo::create(0.2f, 1.1f * ls), engine::ScaleTo::create(0.3f, 0.9f * ls),
      engine::ScaleTo::create(0.2f, 1.1f * ls), engine::ScaleTo::create(0.3f, ls),
      engine::DelayTime::create(1.0f))));
}

// ---- touches --------------------------------------------------------------------------------

bool Start::onTouchBegan(engine::Touch* touch, engine::Event*) {
  if (touch->getId() != 0 || busy) return false;
  // The touch is claimed but does nothing, so a formula on its way out cannot be closed twice.
  if (closingFormula || leaving) return true;
  const engine::Vec2 point = touch->getLocation();
  for (size_t i = 0; i < clays.size(); ++i) {
    if (!clays[i].sprite->getBoundingBox().containsPoint(point)) continue;
    if (formulaLayer) {
      closingFormula = true;
      AudioConstructor::effect("T1", "SOUND_DESIGN");
      closeFormula();
    } else if (clays[i].key != -1) {
      AudioConstructor::effect("T1", "SOUND_DESIGN");
      openFormula(i);
    } else {
      // A key of -1 means the ball has no formula to show.
      wiggle(i);
    }
    return true;
  }
  AudioConstructor::effect("T1", "SOUND_DESIGN");
  // Home waits for the release; a touch elsewhere outside the balls starts the lesson at once, not
  // just one on the start button.
  if (isHomeButtonClick(point)) {
    homePressed = true;
  } else {
    claySceneWillLoad();
  }
  return true;
}

void Start::onTouchEnded(engine::Touch* touch, engine::Event*) {
  if (touch->getId() != 0 || busy) return;
  const engine::Vec2 point = touch->getLocation();
  bool onBall = false;
  for (const ClayColor& clay : clays)
    onBall = onBall || clay.sprite->getBoundingBox().containsPoint(point);
  // Closing needs press and release on the button, and the release must not lie on a ball that
  // overlaps it.
  const bool close = !closingFormula && !onBall && isHomeButtonClick(point) && homePressed;
  homePressed = false;
  if (close) closeScene();
}

bool Start::isHomeButtonClick(const engine::Vec2& point) const {
  return touch_target::contains(homeButton, point);
}

void Start::onKeyReleased(engine::EventKeyboard::KeyCode key) {
  if (key == engine::EventKeyboard::KeyCode::KEY_BACK ||
      key == engine::EventKeyboard::KeyCode::KEY_ESCAPE)
    closeScene();
}

void Start::onRemoteControl(int code) {
  if (code == REMOTE_CLOSE)
    closeScene();
  else if (code == REMOTE_START)
    claySceneWillLoad();
}

// ---- the formula and the wiggle -------------------------------------------------------------

engine::FiniteTimeAction* Start::othersMove(
    size_t except, const std::function<engine::Vec2(size_t)>& place) const {
  // Moves the balls other than except, 0.1 s apart. m counts just the balls that move: with four
  // balls and except 1, balls 0, 2 and 3 start at 0, 0.1 and 0.2 s. An except equal to the number
  // of balls excludes none.
  std::vector<engine::FiniteTimeAction*> moves;
  int m = 0;
  for (size_t k = 0; k < clays.size(); ++k) {
    if (k == except) continue;
    moves.push_back(engine::TargetedAction::create(
        clays[k].sprite.get(),
        engine::Sequence::create(engine::DelayTime::create(0.1f * static_cast<float>(m++)),
                                 backIn(engine::MoveTo::create(0.2f, place(k))))));
  }
  // With a single ball nothing is left to move; a zero delay gives the caller's spawn a real
  // action instead of an empty list.
  if (moves.empty()) return engine::DelayTime::create(0);
  return engine::Spawn::create(moves);
}

// Works in two steps: the other balls sink and the label fades, then the chosen ball rises into
// place and its formula slides in from the right. busy turns touches away until both are over.
void Start::openFormula(size_t i) {
  const Parameters* p = Parameters::getInstance();
  const float ts = p->textureScale;
  const float ls = p->layoutScale;
  const auto W = static_cast<float>(p->visibleWidth);
  const int n = static_cast<int>(clays.size());
  engine::Sprite* ball = clays[i].sprite.get();
  engine::Layer* formula = clays[i].getFormulaLayer();
  formula->setPosition(W, ball->getContentSize().height * 0.35f * ts);
  addChild(formula, 7);
  // Gives up the reference that came with getFormulaLayer(), after addChild() has taken its own.
  // From here the parent keeps the layer alive, and formulaLayer is a plain pointer to it.
  formula->release();
  formulaLayer = formula;
  busy = true;
  // The raised ball goes to the first of five places however many balls there are; with W 2000 and
  // F 1500 that is x 750. With its centre at a quarter of its height, its lower quarter stays
  // below the screen edge.
  const float raisedX = getClayPosition(0, 5).x;
  const float boxHeight = ball->getBoundingBox().size.height;
  runAction(engine::Sequence::create(
      engine::Spawn::create(
          engine::TargetedAction::create(prepareLabel, engine::FadeOut::create(0.2f)),
          othersMove(i,
                     [this, n, ts](size_t k) {
                       // A ball 300 high at ts 1 sinks to -200. The negative y is how
                       // closeFormula() tells these balls from the raised one.
                       return engine::Vec2(getClayPosition(static_cast<int>(k), n).x,
                                           -clays[k].sprite->getContentSize().height * ts / 1.5f);
                     })),
      engine::Spawn::create(
          engine::TargetedAction::create(
              ball, backIn(engine::MoveTo::create(0.2f, {raisedX, boxHeight * 0.25f}))),
          engine::TargetedAction::create(
              formula, backIn(engine::MoveTo::create(
                           0.2f, {raisedX + ball->getContentSize().width * 0.5f * ts,
                                  boxHeight * 0.75f - 100 * ls})))),
      engine::CallFunc::create([this] { busy = false; })));
}

void Start::closeFormula() {
  const auto W = static_cast<float>(Parameters::getInstance()->visibleWidth);
  const int n = static_cast<int>(clays.size());
  // The raised ball is the first whose y is not below 0. If none is found j equals the ball count,
  // no ball is sent back singly and othersMove() returns them all.
  size_t j = 0;
  while (j < clays.size() && clays[j].sprite->getPositionY() < 0)
    ++j;
  std::vector<engine::FiniteTimeAction*> back{engine::TargetedAction::create(
      formulaLayer, backIn(engine::MoveTo::create(0.2f, {W, formulaLayer->getPositionY()})))};
  if (j < clays.size())
    back.push_back(engine::TargetedAction::create(
        clays[j].sprite.get(),
        backIn(engine::MoveTo::create(0.2f, getClayPosition(static_cast<int>(j), n)))));
  // The formula and its ball go first, the others and the label return after them; until the
  // callback runs, closingFormula makes touches do nothing.
  runAction(engine::Sequence::create(
      engine::Spawn::create(back),
      engine::Spawn::create(
          engine::TargetedAction::create(prepareLabel, engine::FadeIn::create(0.2f)),
          othersMove(j, [n](size_t k) { return getClayPosition(static_cast<int>(k), n); })),
      engine::CallFunc::create([this] {
        closingFormula = false;
        if (formulaLayer) formulaLayer->removeFromParent();
        // Null means that no formula is open; the pointer must not outlive the removal, which may
        // destroy the layer.
        formulaLayer = nullptr;
      })));
}

void Start::wiggle(size_t i) {
  busy = true;
  // The two tables go in pairs and must both have the nine entries the loop reads. The swings grow
  // to 10 degrees and the last angle of 0 sets the ball upright; together they take 0.57 s, during
  // which busy refuses touches.
  const float angles[] = {-5, 5, -7, 7, -10, 10, -5, 2, 0};
  const float seconds[] = {0.03f, 0.06f, 0.07f, 0.08f, 0.09f, 0.1f, 0.08f, 0.04f, 0.02f};
  std::vector<engine::FiniteTimeAction*> turns;
  for (size_t k = 0; k < 9; ++k)
    turns.push_back(
        engine::EaseInOut::create(engine::RotateTo::create(seconds[k], angles[k]), 1.0f));
  turns.push_back(engine::CallFunc::create([this] { busy = false; }));
  clays[i].sprite->runAction(engine::Sequence::create(turns));
  AudioConstructor::effect("Colors", "SOUND_DESIGN");
}

// ---- leaving --------------------------------------------------------------------------------

void Start::claySceneWillLoad() {
  // leaving is not reset, so the first exit chosen wins: further calls here and to closeScene()
  // return at once.
  if (leaving) return;
  leaving = true;
  stopAllActions();
  AudioConstructor::stop();
  AudioConstructor::effect("T1", "SOUND_DESIGN");
  // The pulse runs on the button, not on this layer, so the stop above does not reach it; it would
  // fight the shrinking below.
  startButton->stopAllActions();
  // During the entry the nodes may stand halfway, so the lesson follows without an exit animation.
  if (!introDone) {
    replaceWithLesson();
    return;
  }
  const Parameters* p = Parameters::getInstance();
  const float ls = p->layoutScale;
  const float ts = p->textureScale;
  const auto W = static_cast<float>(p->visibleWidth);
  const int n = static_cast<int>(clays.size());
  std::vector<engine::FiniteTimeAction*> exit;
  if (formulaLayer)
    exit.push_back(engine::TargetedAction::create(
        formulaLayer, engine::Sequence::create(
                          backIn(engine::MoveTo::create(0.2f, {W, formulaLayer->getPositionY()})),
                          engine::CallFunc::create([this] {
                            // closeFormula() may have been stopped above before its callback, so
                            // its clean-up is repeated here.
                            closingFormula = false;
                            if (formulaLayer) formulaLayer->removeFromParent();
                            formulaLayer = nullptr;
                          }))));
  exit.push_back(
      engine::TargetedAction::create(startButton, backIn(engine::ScaleTo::create(0.3f, 0))));
  if (title) {
    // The title returns to where setupGUI() had put it. With up to eight balls its 0.9 s decides
    // how long the exit lasts.
    const engine::Vec2 home = title->getHomePosition();
    exit.push_back(engine::TargetedAction::create(
        title, engine::Spawn::create(
                   engine::EaseElasticOut::create(
                       engine::MoveTo::create(
                           0.9f, {home.x, home.y + title->getContentSize().width + 200 * ls}),
                       0.3f),
                   engine::EaseElasticOut::create(engine::RotateTo::create(0.25f, -30), 0.3f))));
  }
  exit.push_back(engine::TargetedAction::create(
      prepareLabel, engine::Sequence::create(engine::DelayTime::create(0.2f),
                                             backIn(engine::ScaleTo::create(0.3f, 0)))));
  // The last ball goes first: of four, ball 3 starts at once and ball 0 after 0.3 s.
  for (int i = 0; i < n; ++i) {
    engine::Sprite* ball = clays[static_cast<size_t>(i)].sprite.get();
    exit.push_back(engine::TargetedAction::create(
        ball, engine::Sequence::create(
                  engine::DelayTime::create(static_cast<float>(n - 1 - i) * 0.1f),
                  backIn(engine::MoveTo::create(
                      0.2f, {getClayPosition(i, n).x, -ball->getContentSize().height * ts})))));
  }
  runAction(engine::Sequence::create(engine::Spawn::create(exit),
                                     engine::CallFunc::create([this] { replaceWithLesson(); })));
}

void Start::replaceWithLesson() {
  // CurrentAnimalConfig is kept, since the lesson needs it. The scene is replaced, not covered, so
  // this screen does not stay on the director's stack.
  engine::Director::getInstance()->replaceScene(Clay::createScene());
}

// Goes back without an exit animation to the scene beneath, so this one must have been pushed. The
// configuration is destroyed because no lesson will take it over.
void Start::closeScene() {
  if (leaving) return;
  leaving = true;
  stopAllActions();
  AudioConstructor::stop();
  CurrentAnimalConfig::destroyInstance();
  engine::Director::getInstance()->popScene();
}
