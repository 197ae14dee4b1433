/*
 * Runs the carousel layer: it loads the atlases, builds the screen furniture and a row of sets
 * from the set list, and slides that row as the user swipes. The row is driven by one number,
 * setOffset, from which arrange derives every set's place, scale, blur and visibility; moveStep
 * changes it tick by tick, and onFinishRotate then settles currentSet and brings in its title and
 * button. The vectors of characters, offsets and indices run parallel to sets and share its index.
 * The mode decides whether swipes and the back key act on the sets or on the characters.
 */
#include "menus/sets.h"

#include <algorithm>
#include <cmath>

#include "app/fonts.h"
#include "app/localizable_string.h"
#include "app/parameters.h"
#include "app/texture_loader.h"
#include "audio/audio_constructor.h"
#include "engine/actions/delay_time.h"
#include "engine/actions/ease_actions.h"
#include "engine/actions/fade_actions.h"
#include "engine/actions/move_actions.h"
#include "engine/actions/repeat.h"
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
#include "engine/io/file_utils.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/services/analytics.h"
#include "menus/paralax_sprite.h"
#include "menus/set_list.h"
#include "menus/sets_unavailable.h"
#include "modelling/text_contrast.h"
#include "platform/platform_bridge.h"
#include "settings/app_settings.h"

namespace {

// One key for both legs of a slide, so that the unschedule in moveStep ends whichever is running.
constexpr const char* kMove = "move";

// A sprite for an image file scaled to cover w x h; an empty one when the file is missing.
engine::Sprite* stretchedImage(const char* file, float w, float h) {
  engine::Sprite* sprite = engine::Sprite::create(file);
  if (!sprite) return engine::Sprite::create();
  sprite->setAnchorPoint({0, 0});
  sprite->setPosition(0, 0);
  const engine::Size size = sprite->getContentSize();
  // Width and height are scaled separately, so the image fills the area exactly even if its
  // proportions change. The size test keeps an empty image from dividing by zero.
  if (size.width > 0 && size.height > 0) sprite->setScale(w / size.width, h / size.height);
  return sprite;
}

engine::Sprite* frameOrEmpty(const char* frame) {
  if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame)) return sprite;
  return engine::Sprite::create();
}

// The 0.6 s elastic arrival of a title or button, preceded by a quick approach when it is
// further than 300 units away (how far is measured on the title, for both).
engine::FiniteTimeAction* arrival(const engine::Vec2& rest, float approachY, float titleDistance,
                                  bool far) {
  engine::FiniteTimeAction* land =
      engine::EaseElasticOut::create(engine::MoveTo::create(0.6f, rest), 0.3f);
  if (!far) return land;
  // The approach takes 0.07 s per 2000 units, so 1000 units take 0.035 s. The button is timed by
  // the title's distance too, which can be negative when the title sits below its rest place; the
  // lower bound keeps the duration valid.
  const float seconds = std::max(0.0f, titleDistance / 2000 * 0.07f);
  return engine::Sequence::create(engine::MoveTo::create(seconds, {rest.x, approachY}), land);
}

}  // namespace

// ---- creation -------------------------------------------------------------------------------

engine::Scene* Sets::createScene() {
  const Parameters* parameters = Parameters::getInstance();
  const auto W = static_cast<float>(parameters->visibleWidth);
  const auto H = static_cast<float>(parameters->visibleHeight);
  engine::Scene* scene = engine::Scene::create();
  // The layer goes in first, so that it names the scene.
  if (Sets* layer = create()) {
    scene->addChild(layer);
  } else {
    // No carousel can be built: a plain screen that says so, rather than a black one.
    scene->addChild(SetsUnavailable::create());
  }
  engine::Sprite* white = stretchedImage("Shared/GUI/white.png", W, H);
  white->setGlobalZOrder(-1);
  scene->addChild(white, 2);
  return scene;
}

// A false result from initCarousel comes back as null, on which createScene falls back to its
// plain screen.
Sets* Sets::create() {
  auto* layer = new Sets();
  return engine::autoreleaseIf(layer, layer->initCarousel());
}

Sets::~Sets() = default;

bool Sets::initCarousel() {
  const Parameters* parameters = Parameters::getInstance();
  if (!initWithColor(engine::Color4B{0, 0, 0, 0}, static_cast<float>(parameters->visibleWidth),
                     static_cast<float>(parameters->visibleHeight)))
    return false;
  // The order matters: the buttons take frames from the loaded atlases, and the cards need
  // carouselScale; the sets need the stage and stageScale from setupGUI; onFinishRotate measures
  // titles on sets that have been built and arranged.
  loadTextures();
  setupGUI();
  if (!readSetList()) return false;
  arrange();
  addListeners();
  onFinishRotate();
  return true;
}

void Sets::loadTextures() {
  // Set before any card exists, because ParalaxSprite::initCurrent divides its positions and
  // scales by this value.
  Parameters::getInstance()->carouselScale = 2.0f;
  TextureLoader::loadEveryGroup(CAROUSEL_TEXTURES, "SD");
}

// True from a 2:1 screen upwards: 2000 by 1000 gives exactly 0.5 and counts as short. The casts
// avoid an integer division, which would give 0 for every landscape screen.
bool Sets::isShortScreen() const {
  const Parameters* p = Parameters::getInstance();
  return static_cast<float>(p->visibleHeight) / static_cast<float>(p->visibleWidth) <= 0.5f;
}

void Sets::setupGUI() {
  const Parameters* p = Parameters::getInstance();
  const auto W = static_cast<float>(p->visibleWidth);
  const auto H = static_cast<float>(p->visibleHeight);
  const float ls = p->layoutScale;
  const bool shortScreen = isShortScreen();
  // Makes the stage 2048 units wide on every screen: a width of 1024 gives a scale of 0.5. Its
  // origin is placed at the screen centre, so the visible x range is -1024 to 1024.
  stageScale = W / 2048;

  stage = engine::Layer::create();
  stage->setAnchorPoint({0, 0});
  stage->setScale(stageScale);
  stage->setPosition(W / 2, H / 2);
  addChild(stage, 3);

  background = stretchedImage("Shared/GUI/BG_GREY_1.png", W, H);
  addChild(background, 4);

  // Covers the screen in stage units: at 1024 by 768 the scale is 0.5, so the layer is 2048 by
  // 1536 and starts at (-1024, -768).
  backdrop = engine::LayerColor::create(engine::Color4B{255, 255, 255, 255}, 2048, H / stageScale);
  backdrop->setPosition(-1024, -H / (2 * stageScale));
  backdrop->setVisible(false);
  stage->addChild(backdrop, 7);

  backButton = frameOrEmpty("Button_HOME.png");
  backButton->setScale(ls);
  backButton->setAnchorPoint({1, 1});
  backButton->setPosition(shortScreen ? engine::Vec2(W - 30 * ls, H - 30 * ls)
                                      : engine::Vec2(W, H));
  backButton->setVisible(false);
  addChild(backButton, 8);

  moreAppsButton = engine::Sprite::create("Shared/GUI/icon-hand.png");
  if (!moreAppsButton) moreAppsButton = engine::Sprite::create();
  const engine::Size hand = moreAppsButton->getContentSize();
  moreAppsButton->setScale(ls);
  // With the anchor at three quarters of the height and y at one quarter, the lower half of the
  // hand hangs below the screen: a 200-unit hand at scale 1 sits at y 50 and reaches down to -100.
  moreAppsButton->setAnchorPoint({0.5f, 0.75f});
  moreAppsButton->setPosition(hand.width * 0.65f * ls * 0.65f + (shortScreen ? 30 * ls : 0),
                              hand.height * 0.25f * ls);
  addChild(moreAppsButton, 8);

  moreAppsLabel = engine::Label::createWithTTF(LocalizableString::get("MOREAPPS"), MENU_FONT, 50);
  // The game's teal, darkened to read on the grey corner of the background it stands on.
  moreAppsLabel->setColor(
      text_contrast::readableOn({68, 203, 199}, CORNER_GREY, text_contrast::LARGE_TEXT));
  setMoreAppsLineSpacing();
  moreAppsLabel->setAnchorPoint({0, 0});
  moreAppsLabel->setAlignment(engine::TextHAlignment::LEFT);
  // The label is a child of the button, so this place is in the button's unscaled units and ls
  // reaches the text through the parent.
  moreAppsLabel->setPosition(hand.width * 0.63f, hand.height * 0.55f);
  moreAppsButton->addChild(moreAppsLabel);

  settingsButton = frameOrEmpty("icon-settings.png");
  const engine::Size gear = settingsButton->getContentSize();
  settingsButton->setScale(ls);
  engine::Vec2 settingsAt(W - gear.width * 0.5f * ls, gear.height * ls * 0.5f);
  if (shortScreen) settingsAt += engine::Vec2(-30 * ls, 30 * ls);
  settingsButton->setPosition(settingsAt);
  addChild(settingsButton, 8);
}

// ---- the set list ---------------------------------------------------------------------------

bool Sets::readSetList() {
  std::vector<SetListEntry> entries;
  const std::string text = engine::FileUtils::getInstance().getStringFromFile(SET_LIST);
  if (!SetList::parse(text, entries)) {
    engine::Log::console("Error parsing 4");
    return false;
  }
  // Nodes are detached before the records go, since they would otherwise stay on the stage beneath
  // the rebuilt row.
  for (MenuSet& set : sets)
    if (set.node) set.node->removeFromParent();
  sets.clear();
  characters.clear();
  charOffset.clear();
  charOffsetMin.clear();
  charOffsetMax.clear();
  currentChar.clear();
  loadedChar.clear();

  const float setScale = stageScale * (Parameters::getInstance()->narrowScreen ? 1.0f : 0.88f);
  // The title set takes index 0, so entry i of the list becomes set i + 1.
  buildTitleSet(setScale);
  for (size_t i = 0; i < entries.size(); ++i)
    buildSet(entries[i], static_cast<int>(i) + 1, setScale);
  // Without an own set the index 2 stands; it must name a set for the row to rest on.
  if (ownSet >= setCount()) ownSet = setCount() - 1;
  currentSet = ownSet;
  // Centres the own set: for index 2 the offset is -2048, and arrange then places that set at 2 *
  // 1024 - 2048 = 0.
  setOffset = -(static_cast<float>(ownSet) * 1024);
  return true;
}

// Called once per set, before the set is pushed, to keep these vectors in step with sets. The
// minimum starts high and the maximum low so that the first character replaces both.
void Sets::addSetEntries() {
  characters.emplace_back();
  charOffset.push_back(0);
  charOffsetMin.push_back(1000000);
  charOffsetMax.push_back(-1000000);
  // The fourth character is the starting choice. A set may have fewer, so the swipes clamp this
  // index before using it.
  currentChar.push_back(3);
  loadedChar.push_back(-1);
}

void Sets::buildTitleSet(float setScale) {
  addSetEntries();
  // The picture title rests at 400, not 469: higher, its top is cut off on screens twice as
  // wide as they are high.
  MenuSet title("IMAGE:usa/title.png", "#000000", 0, 400,
                static_cast<float>(Parameters::getInstance()->visibleHeight), setScale, false, -464,
                "1e8d8f", "5ce5e5", 1);
  const std::string card = "PIMLOT";
  if (ParalaxSprite* sprite =
          ParalaxSprite::create(card + ".png", card + "_b.png", 0, 1, {0, 0}, "", 1)) {
    sprite->setScale(Parameters::getInstance()->carouselScale);
    title.node->addChild(sprite, sprite->layer);
    title.sprites.push_back(sprite);
  }
  title.titleSet = true;
  stage->addChild(title.node.get(), 6);
  sets.push_back(std::move(title));
}

void Sets::buildSet(const SetListEntry& entry, int index, float setScale) {
  const Parameters* parameters = Parameters::getInstance();
  addSetEntries();
  // If several entries are marked current, the last one becomes the own set.
  if (entry.current) ownSet = index;
  MenuSet set(entry.name, entry.color, entry.nameX, entry.nameY,
              static_cast<float>(parameters->visibleHeight), setScale, entry.current,
              entry.groupBottomY, entry.startColor, entry.endColor, entry.setId);
  engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
  const auto set_i = static_cast<size_t>(index);
  float runningShift = 0;  // Sk: the F360 offsetX of the characters so far
  int k = 0;
  for (const SetListItem& item : entry.items) {
    ParalaxSprite* card = ParalaxSprite::create(item.img, item.blurImg, item.paralax, item.layer,
                                                {item.x, item.y}, item.name, item.imgScale);
    if (!card) continue;
    // The offsets and both frame lists must be filled before initCurrent below, which builds its
    // sprites from them.
    card->offsetX = item.offsetX;
    card->offsetY = item.offsetY;
    for (const std::string& frameName : item.turnFrames) {
      engine::Log::console(frameName);
      if (engine::SpriteFrame* frame = cache.getSpriteFrameByName(frameName))
        card->turnFrames.emplace_back(frame);
      else
        engine::Log::diagnosticf("Sets.xml",
                                 "turning frame \"%s\" is not in the carousel atlases; skipped",
                                 frameName.c_str());
    }
    for (const std::string& frameName : item.idleFrames) {
      if (engine::SpriteFrame* frame = cache.getSpriteFrameByName(frameName))
        card->idleFrames.emplace_back(frame);
      else
        engine::Log::diagnosticf("Sets.xml",
                                 "idle frame \"%s\" is not in the carousel atlases; skipped",
                                 frameName.c_str());
    }
    card->animOffsetX = item.animOffsetX;
    card->animOffsetY = item.animOffsetY;
    card->setScale(parameters->carouselScale);
    if (entry.current && !item.name.empty()) {
      runningShift += item.turnOffsetX;
      // Characters stand 682 units apart plus the turn offsets added up so far. With offsets 10
      // and -5 the first is at 10 and the second at 682 + 5 = 687.
      card->x360 = static_cast<float>(k) * 682 + runningShift;
      card->y360 = item.turnOffsetY;
      // Scrolling to a character means an offset of minus its x360, so the last character usually
      // sets the minimum and the first the maximum: places 0 and 682 give a range of -682 to 0.
      charOffsetMin[set_i] = std::min(charOffsetMin[set_i], -card->x360);
      charOffsetMax[set_i] = std::max(charOffsetMax[set_i], -card->x360);
      if (k == currentChar[set_i]) charOffset[set_i] = -card->x360;
      card->initCurrent(item.color, item.startColor, item.endColor, item.carouselShiftX,
                        item.carouselShiftY, item.interval, item.odr, item.audio);
      // Recorded before the card is pushed, so the present size is exactly the index the card is
      // about to get.
      characters[set_i].push_back({item.name, static_cast<int>(set.sprites.size())});
    }
    set.node->addChild(card, card->layer);
    set.sprites.push_back(card);
    if (!item.name.empty()) ++k;
  }
  // The own set goes above the backdrop at 7 and the others below it, so a visible backdrop covers
  // the companions while leaving the own set in view.
  stage->addChild(set.node.get(), entry.current ? 9 : 6);
  sets.push_back(std::move(set));
}

// Converts a position among the characters into the card behind it; the two differ because
// decorations share the sprites list. Neither index is checked, so k must be below the set's
// character count.
ParalaxSprite* Sets::characterCard(int set, int k) const {
  const MenuAnimal& animal = characters[static_cast<size_t>(set)][static_cast<size_t>(k)];
  return sets[static_cast<size_t>(set)].sprites[static_cast<size_t>(animal.cardIndex)];
}

// ---- listeners ------------------------------------------------------------------------------

void Sets::addListeners() {
  engine::EventDispatcher& dispatcher = engine::Director::getInstance()->getEventDispatcher();
  dispatcher.addEventListenerWithSceneGraphPriority(
      engine::EventListenerCustom::create("runAnimation",
                                          [this](engine::EventCustom*) {
                                            // Closing the settings panel posts this event; it
                                            // undoes the mode and back-key changes made in
                                            // openSettings.
                                            arrange();
                                            backKeyEnabled = true;
                                            mode = SET_REST;
                                          }),
      this);
  dispatcher.addEventListenerWithSceneGraphPriority(
      engine::EventListenerCustom::create("language", [this](engine::EventCustom*) { relabel(); }),
      this);
  dispatcher.addEventListenerWithSceneGraphPriority(
      engine::EventListenerCustom::create("OPEN_CHAR",
                                          [this](engine::EventCustom* event) {
                                            // Posted by ParalaxSprite::odrLoadingCompleted with
                                            // the capitalised name, such as "Bunny"; an event
                                            // without a string is ignored.
                                            const std::string* name = event->getString();
                                            if (!name) return;
                                            openCharacterByName(*name);
                                          }),
      this);

  engine::EventListenerTouchOneByOne* touches = engine::EventListenerTouchOneByOne::create();
  touches->setSwallowTouches(true);
  touches->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
  touches->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
  touches->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
  touches->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) {
    onTouchCancelled(t, e);
  };
  dispatcher.addEventListenerWithSceneGraphPriority(touches, this);

  engine::EventListenerKeyboard* keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](engine::EventKeyboard::KeyCode key, engine::Event*) {
    onKeyReleased(key);
  };
  dispatcher.addEventListenerWithSceneGraphPriority(keys, this);
}

void Sets::onEnter() {
  engine::LayerColor::onEnter();
  AudioConstructor::startBackgroundMusic();
  // Entering again while a character is at rest has to repeat the end-of-turn step for that
  // character.
  if (mode == CHAR_REST) onFinishRotateChar();
}

void Sets::onKeyReleased(engine::EventKeyboard::KeyCode key) {
  if (key != engine::EventKeyboard::KeyCode::KEY_BACK &&
      key != engine::EventKeyboard::KeyCode::KEY_ESCAPE)
    return;
  if (!backKeyEnabled || inputLocked) return;
  // From the row of sets the key ends the application, and from a resting character it returns to
  // the row. In the other modes, such as a moving character row, it does nothing.
  if (mode == SET_REST || mode == SET_MOVING)
    engine::Director::getInstance()->end();
  else if (mode == CHAR_REST)
    closeCurrentSet();
}

// The two lines are pulled up to 10 together, as far as their glyphs stay a tenth of the size
// apart: fonts set different leading and fill it differently (the Japanese font sets none, the
// Korean glyphs are tall), and a full pull makes their lines touch.
void Sets::setMoreAppsLineSpacing() {
  // The glyph boxes must be measured without any earlier pull, or calling this again after a
  // language change would count the old pull into the new gap.
  moreAppsLabel->setLineSpacing(0);
  const engine::LabelLayout& layout = moreAppsLabel->getLayout();
  const float clear = 0.1f * moreAppsLabel->getTTFConfig().fontSize;
  float pull = 10;
  // The tightest pair of lines decides. At font size 50 the clearance is 5: a gap of 12 allows a
  // pull of 7, a gap of 30 is capped at 10, and a gap of 3 gives no pull at all. Lines without ink
  // are passed over.
  for (size_t i = 1; i < layout.lineInks.size(); ++i) {
    const engine::Rect& above = layout.lineInks[i - 1];
    const engine::Rect& below = layout.lineInks[i];
    if (above.size.height > 0 && below.size.height > 0)
      pull = std::min(pull, above.getMinY() - below.getMaxY() - clear);
  }
  moreAppsLabel->setLineSpacing(-std::max(0.0f, pull));
}

void Sets::relabel() {
  moreAppsLabel->setString(LocalizableString::get("MOREAPPS"));
  moreAppsLabel->setTTFConfig(engine::TTFConfig{MENU_FONT, moreAppsLabel->getTTFConfig().fontSize});
  // Has to follow the new text and font, since the spacing is measured from their glyphs.
  setMoreAppsLineSpacing();
  for (MenuSet& set : sets) {
    set.relabel();
    if (!set.current) continue;
    for (ParalaxSprite* card : set.sprites) {
      if (!card->nameLabel) continue;
      card->nameLabel->setString(LocalizableString::get(card->name));
      card->nameLabel->setTTFConfig(
          engine::TTFConfig{MENU_FONT, card->nameLabel->getTTFConfig().fontSize});
    }
  }
}

void Sets::playSound(const std::string& name) {
  AudioConstructor::effect(name, "SOUND_DESIGN");
}

double Sets::nowMs() const {
  return engine::Director::getInstance()->getTotalTime() * 1000.0;
}

// ---- the set row ----------------------------------------------------------------------------

void Sets::arrange() {
  // Ends the pulse of the invitation, which runs on this layer. It may stop half-way, so the
  // invitation is then scaled to 0 to keep it out of sight.
  stopAllActions();
  const auto own = static_cast<size_t>(ownSet);
  if (own < sets.size()) sets[own].callToAction->setScale(0);
  const bool narrow = Parameters::getInstance()->narrowScreen;
  for (size_t i = 0; i < sets.size(); ++i) {
    MenuSet& set = sets[i];
    const float x = static_cast<float>(i) * 1024 + setOffset;
    // A shallow parabola lifts the sets towards the sides: 0 at the centre and about 84 units for
    // a neighbour 1024 away.
    set.node->setPosition(x, 0.00008f * x * x);
    set.node->setVisible(std::fabs(x) <= 2048);
    // The scale falls from 1 at the centre to 0.5 at 1024 and 0 at 2048. Past that it is negative,
    // but those sets were hidden just above.
    float k = 1 - std::fabs(x) / 2048;
    if (static_cast<int>(i) == currentSet) {
      // currentSet changes only when the slide ends, so this drives off the title and button of
      // the set being left: at 300 units d is about 439, and from about 1365 it stays at 2000. It
      // uses k before the 0.88 is applied.
      const float d = std::min((1 - k) * 3000, 2000.0f);
      // At the centre with no finger down the title is left where it is, so that onFinishRotate
      // can land it from there.
      if (touchDown || d > 0) {
        set.nameLabel->setPosition(set.nameX, set.nameY + d);
        if (!set.current) set.callToAction->setPosition(set.ctaX, set.bottomY - d);
      }
    }
    if (!narrow) k *= 0.88f;
    // The blurred copy takes over at 768 units from the centre.
    const bool blur = std::fabs(x) / 1024 >= 0.75f;
    set.node->setScale(k);
    for (ParalaxSprite* card : set.sprites) {
      card->showBlurred(blur);
      // Parallax: the further the set, the further its cards slide inside it.
      card->setPositionX(x * card->paralax + card->restX);
      // A card the parallax has slid off the screen is not drawn (each costs a draw call).
      card->setVisible(isOnScreen(set, *card));
    }
  }
}

// Tests the card's bounding box against the screen, edges included. It reads the positions and
// scales of the card and its set, so arrange must have updated those first.
bool Sets::isOnScreen(const MenuSet& set, const ParalaxSprite& card) const {
  const Parameters* p = Parameters::getInstance();
  const engine::Size picture = card.picture->getContentSize();
  const engine::Size blurredSize = card.blurred->getContentSize();
  // Takes the larger of the picture and the enlarged blurred copy, so the answer does not depend
  // on which of them is showing.
  float halfWidth =
      std::max(picture.width * std::fabs(card.picture->getScaleX()), blurredSize.width * 4) * 0.5f;
  float halfHeight =
      std::max(picture.height * std::fabs(card.picture->getScaleY()), blurredSize.height * 4) *
      0.5f;
  if (const engine::Label* name = card.nameLabel) {  // the name hangs below the figure
    const engine::Size text = name->getContentSize();
    halfWidth = std::max(halfWidth, text.width * name->getScaleX() * 0.5f);
    halfHeight = std::max(halfHeight,
                          std::fabs(name->getPositionY()) + text.height * name->getScaleY() * 0.5f);
  }
  // Card units to the screen: the card's, the set's and the stage's scales.
  const float toScreen = std::fabs(card.getScaleX() * set.node->getScaleX()) * stageScale;
  // The set's position is scaled by the stage alone, while the card's offset inside it also takes
  // the set's scale. On a 1024-wide screen with stage scale 0.5, a set at 1024 has its middle at
  // 512 + 512 = 1024, the right edge, so its centred card still counts as visible.
  const float centreX =
      static_cast<float>(p->visibleWidth) / 2 +
      (set.node->getPositionX() + card.getPositionX() * set.node->getScaleX()) * stageScale;
  const float centreY =
      static_cast<float>(p->visibleHeight) / 2 +
      (set.node->getPositionY() + card.getPositionY() * set.node->getScaleY()) * stageScale;
  return centreX + halfWidth * toScreen >= 0 &&
         centreX - halfWidth * toScreen <= static_cast<float>(p->visibleWidth) &&
         centreY + halfHeight * toScreen >= 0 &&
         centreY - halfHeight * toScreen <= static_cast<float>(p->visibleHeight);
}

void Sets::draw(engine::Renderer& renderer, const engine::Mat4& transform) {
  // The layer is created with an alpha of 0, so its own rectangle would cost a draw call and show
  // nothing.
  if (getDisplayedOpacity() == 0) return;
  engine::LayerColor::draw(renderer, transform);
}

// The target may lie beyond either end of the row; moveStep then adds a return leg.
void Sets::shift(float target) {
  schedule([this, target](float) { moveStep(target, false); }, kMove);
  mode = SET_MOVING;
  playSound("S2");
}

void Sets::moveStep(float target, bool returning) {
  // Moves a fixed STEP per tick, whatever the frame time. Once the rest is no longer than STEP it
  // jumps to the target, so it cannot overshoot and swing around it.
  if (std::fabs(target - setOffset) > STEP) {
    setOffset += target > setOffset ? STEP : -STEP;
    arrange();
    return;
  }
  unschedule(kMove);
  mode = SET_REST;
  setOffset = target;
  arrange();
  const float last = -static_cast<float>(setCount() - 1) * 1024;
  // With four sets the last offset is -3072, so a stop at -3322 starts a leg back to -3072. The
  // returning flag lets this happen once, and onFinishRotate waits until that leg has ended.
  if (!returning && (setOffset > 0 || setOffset < last)) {
    const float back = setOffset > 0 ? 0 : last;
    schedule([this, back](float) { moveStep(back, true); }, kMove);
    mode = SET_MOVING;
    return;
  }
  onFinishRotate();
}

void Sets::swipeLeft() {
  if (mode == CHAR_REST || mode == CHAR_MOVING) {
    const auto c = static_cast<size_t>(currentSet);
    const int count = static_cast<int>(characters[c].size());
    if (count == 0) return;  // an own set without characters has no row to move
    const int j = std::clamp(currentChar[c], 0, count - 1);
    // Goes to the previous character's own place. At the first one it pushes 682 further, and the
    // next line cuts that to 250 past the end: with offset and maximum both 0, the target is 250.
    float target = j == 0 ? charOffset[c] + 682 : -characterCard(currentSet, j - 1)->x360;
    target = std::min(target, charOffsetMax[c] + 250);
    playSound("S2");
    shiftChar(target);
    return;
  }
  playSound("S2");
  stopAllActions();
  // The offset of the set before this one: from set 2 it is -1024. From set 0 it would be 1024,
  // which is turned into 0, so the row stays put.
  float target = (1 - static_cast<float>(currentSet)) * 1024;
  if (target > 250) target = 0;
  shift(target);
}

void Sets::swipeRight() {
  if (mode == CHAR_REST || mode == CHAR_MOVING) {
    const auto c = static_cast<size_t>(currentSet);
    const int count = static_cast<int>(characters[c].size());
    if (count == 0) return;
    const int j = std::clamp(currentChar[c], 0, count - 1);
    // The mirror of swipeLeft: past the last character the push is at most 250 beyond the minimum,
    // so a last place of -2046 gives -2296 rather than -2728.
    float target = j >= count - 1 ? charOffset[c] - 682 : -characterCard(currentSet, j + 1)->x360;
    target = std::max(target, charOffsetMin[c] - 250);
    playSound("S2");
    shiftChar(target);
    return;
  }
  playSound("S2");
  stopAllActions();
  // At the last of four sets the choice is between -4096 and -4096 + 774 = -3322. The larger wins,
  // which is 250 past the end, and moveStep brings the row back.
  const float target = std::max(-(static_cast<float>(currentSet) + 1) * 1024,
                                -(static_cast<float>(setCount()) * 1024) + 774);
  shift(target);
}

void Sets::onFinishRotate() {
  // At rest the offset always names a set; held in range all the same.
  currentSet = std::clamp(static_cast<int>(-setOffset / 1024), 0, setCount() - 1);
  // The titles and buttons of the sets left behind wait off the screen; hidden, they cost no
  // draw calls. The current set's come back into view below.
  for (int i = 0; i < setCount(); ++i) {
    MenuSet& other = sets[static_cast<size_t>(i)];
    if (i == currentSet) continue;
    other.nameLabel->setVisible(false);
    if (!other.current) other.callToAction->setVisible(false);
  }
  MenuSet& set = sets[static_cast<size_t>(currentSet)];
  if (!set.current) set.callToAction->setVisible(true);
  const engine::Vec2 rest(set.nameX, set.nameY);
  // Measured before the landing starts, because it chooses between the short and the long arrival
  // and also times the button's approach.
  const float titleDistance = set.nameLabel->getPositionY() - set.nameY;
  set.nameLabel->setVisible(true);
  // An earlier landing may still be running, and two moves on one label would fight over its
  // position.
  set.nameLabel->stopAllActions();
  set.nameLabel->runAction(arrival(rest, set.nameY + 300, titleDistance, titleDistance > 300));
  // The own set has no button to bring up from below; its invitation pulses instead.
  if (currentSet == ownSet) {
    runCurrentSetRectangleAnimation();
    return;
  }
  const engine::Vec2 bottom(set.ctaX, set.bottomY);
  const bool far = bottom.y - set.callToAction->getPositionY() > 300;
  set.callToAction->stopAllActions();
  set.callToAction->runAction(arrival(bottom, set.bottomY - 300, titleDistance, far));
}

void Sets::runCurrentSetRectangleAnimation() {
  // One round lasts 8 s: 5 s of waiting, 0.3 s to appear, four beats of 0.6 s and 0.3 s to fade.
  // The first growth starts from the zero scale left by arrange, later ones from 1.
  engine::Node* invitation = sets[static_cast<size_t>(ownSet)].callToAction;
  std::vector<engine::FiniteTimeAction*> pulse{
      engine::DelayTime::create(5.0f),
      engine::Spawn::create(engine::FadeIn::create(0.3f), engine::ScaleTo::create(0.3f, 1.15f))};
  for (int i = 0; i < 4; ++i) {
    pulse.push_back(engine::ScaleTo::create(0.3f, 1.0f));
    pulse.push_back(engine::ScaleTo::create(0.3f, 1.15f));
  }
  pulse.push_back(
      engine::Spawn::create(engine::FadeOut::create(0.3f), engine::ScaleTo::create(0.3f, 1.0f)));
  // Run on the layer with the invitation as target, so that stopAllActions in arrange and in the
  // swipes ends it.
  runAction(engine::RepeatForever::create(
      engine::TargetedAction::create(invitation, engine::Sequence::create(pulse))));
}

void Sets::openSettings() {
  PlatformBridge::showParentControl(std::function<void()>([this] {
    AppSettings* panel = AppSettings::create();
    // Nothing has been changed yet at this point, so leaving here, with no panel or one already on
    // show, keeps the row and the back key working.
    if (!panel || panel->getParent()) return;
    // The panel's "runAnimation" on closing gives the row and the back key back.
    mode = SETTINGS;
    backKeyEnabled = false;
    addChild(panel, 30);
  }));
}
