/*
 * Builds one card of the carousel and switches it between its flat picture and its character view.
 * Creation makes the picture, its blurred copy and a holder; initCurrent then fills the holder
 * with the turning figure, the idle figure, the name and the progress bar, and subscribes to two
 * download events. The two action builders return transitions that mirror each other and have to
 * run on the card itself. While loading is set, the events drive the bar, and a status of 0 or 2
 * is passed on as "OPEN_CHAR", which the carousel layer listens for.
 */
#include "menus/paralax_sprite.h"

#include <cctype>

#include "app/fonts.h"
#include "app/localizable_string.h"
#include "app/parameters.h"
#include "engine/actions/delay_time.h"
#include "engine/actions/fade_actions.h"
#include "engine/actions/instant_actions.h"
#include "engine/actions/move_actions.h"
#include "engine/actions/scale_actions.h"
#include "engine/actions/sequence.h"
#include "engine/actions/spawn.h"
#include "engine/actions/targeted_action.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/input/event_custom.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener_custom.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "menus/menu_set.h"
#include "menus/set_list.h"
#include "modelling/status_bar.h"
#include "modelling/text_contrast.h"

namespace {

constexpr const char* kTurnName = "F360";
constexpr const char* kIdleName = "Animation";

// A missing frame becomes an empty sprite rather than null, because initCard scales and attaches
// the result without a check.
engine::Sprite* spriteFromFrame(const std::string& frame) {
  if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame)) return sprite;
  engine::Log::diagnosticf("Sets.xml", "frame \"%s\" is not in the carousel atlases; shown empty",
                           frame.c_str());
  return engine::Sprite::create();
}

// Channels are mapped from 0..255 to 0..1 with full opacity: "1e8d8f" is (30, 141, 143) and
// becomes about (0.118, 0.553, 0.561, 1).
engine::Vec4 gradientColor(const std::string& hex) {
  const SetList::Rgb rgb = SetList::readColor(hex);
  return {rgb.r / 255.0f, rgb.g / 255.0f, rgb.b / 255.0f, 1.0f};
}

}  // namespace

std::string capitalizedName(const std::string& name) {
  std::string result = name;
  for (size_t i = 0; i < result.size(); ++i) {
    // std::toupper and std::tolower are undefined for negative values, which a plain char above
    // 127 can be; hence the unsigned step.
    const auto c = static_cast<unsigned char>(result[i]);
    result[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
  }
  return result;
}

ParalaxSprite* ParalaxSprite::create(const std::string& img, const std::string& blurImg,
                                     float paralax, int layer, const engine::Vec2& pos,
                                     const std::string& name, float imgScale) {
  auto* card = new ParalaxSprite();
  return engine::autoreleaseIf(card,
                               card->initCard(img, blurImg, paralax, layer, pos, name, imgScale));
}

ParalaxSprite::~ParalaxSprite() {
  // The resource listeners have a fixed priority, so nothing but the card removes them.
  if (engine::Director* director = engine::Director::peekInstance()) {
    // Both listeners capture this card, so one left in the dispatcher would call into a destroyed
    // object. On a decoration both pointers are still null, since initCurrent is what sets them.
    engine::EventDispatcher& dispatcher = director->getEventDispatcher();
    if (statusListener) dispatcher.removeEventListener(statusListener);
    if (progressListener) dispatcher.removeEventListener(progressListener);
  }
}

bool ParalaxSprite::initCard(const std::string& img, const std::string& blurImg,
                             float paralaxFactor, int drawingOrder, const engine::Vec2& pos,
                             const std::string& cardName, float imgScale) {
  if (!init()) return false;
  // A zero scale would make the open picture infinitely large; the data must not, but a broken
  // file keeps the picture at its own size instead.
  openScale = imgScale != 0 ? 1.0f / imgScale : 1.0f;
  holder = engine::Sprite::create();
  picture = spriteFromFrame(img);
  blurred = spriteFromFrame(blurImg);
  // The blurred copy is stored at a quarter of the size, so 4 brings it level with the picture.
  // Sets::isOnScreen multiplies by the same 4; change them together.
  blurred->setScale(4.0f);
  addChild(holder, 2);
  addChild(picture, 0);
  addChild(blurred, 1);
  paralax = paralaxFactor;
  layer = drawingOrder;
  setLocalZOrder(layer);
  // Kept apart from the node's position because Sets::arrange recomputes the card's x from restX
  // plus the parallax slide at every step of the row.
  restX = pos.x;
  restY = pos.y;
  setPosition(pos);
  name = cardName;
  return true;
}

void ParalaxSprite::initCurrent(const std::string& color, const std::string& startColorHex,
                                const std::string& endColorHex, float carouselShiftX,
                                float carouselShiftY, float idleInterval,
                                const std::string& odrPack, const std::string& idleAudio) {
  const float carouselScale = Parameters::getInstance()->carouselScale;
  interval = idleInterval;
  odr = odrPack;
  audio = idleAudio;
  // The card itself is scaled by carouselScale, so dividing here cancels that: a shift of 100 at
  // scale 2 is stored as 50 and again covers 100 units of the set.
  shiftX = carouselShiftX / carouselScale;
  shiftY = carouselShiftY / carouselScale;

  // With no idle frames an empty sprite still goes in under the name, so getIdleSprite finds a
  // child on every character card.
  engine::Sprite* idle = idleFrames.empty()
                             ? engine::Sprite::create()
                             : engine::Sprite::createWithSpriteFrame(idleFrames.front().get());
  idle->setPosition((carouselShiftX + animOffsetX) / carouselScale,
                    (carouselShiftY + animOffsetY) / carouselScale);
  idle->setVisible(false);
  holder->addChild(idle, 0, kIdleName);

  // Starts on the middle turning frame: index 2 of five frames, and also index 2 of four. It is
  // made transparent rather than invisible because the transitions switch it with zero-length
  // fades.
  engine::Sprite* turn =
      turnFrames.empty()
          ? engine::Sprite::create()
          : engine::Sprite::createWithSpriteFrame(turnFrames[turnFrames.size() / 2].get());
  turn->setPosition(shiftX, shiftY);
  turn->setOpacity(0);
  holder->addChild(turn, 0, kTurnName);

  progressBar = StatusBar::createWithOutBals();
  if (progressBar) {
    progressBar->setVisible(false);
    progressBar->setPosition(0, 565 / carouselScale);
    progressBar->setOpacity(0);
    progressBar->setScale(1 / carouselScale);
    holder->addChild(progressBar);
  }

  const SetList::Rgb rgb = SetList::readColor(color);
  nameColor = {rgb.r, rgb.g, rgb.b};
  startColor = gradientColor(startColorHex);
  endColor = gradientColor(endColorHex);

  nameLabel = engine::Label::createWithTTF(LocalizableString::get(name), MENU_FONT, 150);
  nameLabel->setAlignment(engine::TextHAlignment::CENTER);
  nameLabel->setPosition(0, -400 / carouselScale);
  nameLabel->setOpacity(0);
  // Only the label gets the adjusted colour; nameColor keeps the value read from the data.
  nameLabel->setColor(
      text_contrast::readableOn(nameColor, MenuSet::TITLE_GROUND, text_contrast::LARGE_TEXT));
  nameLabel->setScale(1 / carouselScale);
  nameLabel->setGlobalZOrder(3.0f);
  holder->addChild(nameLabel);

  engine::EventDispatcher& dispatcher = engine::Director::getInstance()->getEventDispatcher();
  statusListener =
      engine::EventListenerCustom::create("ANDROID_ODR_STATUS", [this](engine::EventCustom* event) {
        // Every character card hears the same event name, so this flag picks out the one that is
        // waiting; without it one download would open all of them.
        if (!loading) return;
        const int* status = event->getInt();
        // The payload may come as a typed int or as a raw pointer to one; the typed form is tried
        // first, and an event with neither is ignored.
        if (!status) status = static_cast<const int*>(event->getUserData());
        if (status) odrLoadingCompleted(*status);
      });
  progressListener = engine::EventListenerCustom::create(
      "ANDROID_ODR_PROGRESS", [this](engine::EventCustom* event) {
        if (!loading) return;
        const float* progress = event->getFloat();
        if (!progress) progress = static_cast<const float*>(event->getUserData());
        if (progress) odrLoadingStatus(*progress);
      });
  dispatcher.addEventListenerWithFixedPriority(statusListener, 1);
  dispatcher.addEventListenerWithFixedPriority(progressListener, 1);
}

engine::Sprite* ParalaxSprite::getTurnSprite() const {
  return holder->getChildByName<engine::Sprite*>(kTurnName);
}

engine::Sprite* ParalaxSprite::getIdleSprite() const {
  return holder->getChildByName<engine::Sprite*>(kIdleName);
}

void ParalaxSprite::showBlurred(bool blurredShown) {
  blurred->setVisible(blurredShown);
  picture->setVisible(!blurredShown);
}

// In the first 0.16 s the picture moves and grows to openScale, then zero-length fades replace it
// with the turning figure, while the card's own scaling runs on to 0.2 s. An index outside
// turnFrames leaves the figure on its present frame. The move is relative, so each run needs one
// getAlphaAimationBack before the next, or the picture drifts.
engine::FiniteTimeAction* ParalaxSprite::getAlphaAimationTo(float scale, int frameIndex) {
  engine::Sprite* turn = getTurnSprite();
  if (turn && frameIndex >= 0 && frameIndex < static_cast<int>(turnFrames.size()))
    turn->setSpriteFrame(turnFrames[static_cast<size_t>(frameIndex)].get());
  std::vector<engine::FiniteTimeAction*> onPicture{
      engine::Spawn::create(engine::MoveBy::create(0.16f, {offsetX + shiftX, offsetY + shiftY}),
                            engine::ScaleTo::create(0.16f, openScale)),
      engine::FadeOut::create(0)};
  if (turn) onPicture.push_back(engine::TargetedAction::create(turn, engine::FadeIn::create(0)));
  return engine::Spawn::create(
      engine::TargetedAction::create(picture, engine::Sequence::create(onPicture)),
      engine::ScaleTo::create(0.2f, scale));
}

engine::FiniteTimeAction* ParalaxSprite::getAlphaAimationBack() {
  if (nameLabel) nameLabel->setOpacity(0);
  engine::Sprite* turn = getTurnSprite();
  // The opening played backwards: 0.04 s of waiting plus 0.16 s of moving ends together with the
  // card's 0.2 s scaling, and the swap to the picture falls at the same point as on the way in.
  std::vector<engine::FiniteTimeAction*> back{engine::DelayTime::create(0.04f),
                                              engine::FadeIn::create(0)};
  if (turn) back.push_back(engine::TargetedAction::create(turn, engine::FadeOut::create(0)));
  back.push_back(
      engine::Spawn::create(engine::MoveBy::create(0.16f, {-offsetX - shiftX, -offsetY - shiftY}),
                            engine::ScaleTo::create(0.16f, 1.0f)));
  return engine::Spawn::create(
      engine::ScaleTo::create(0.2f, Parameters::getInstance()->carouselScale),
      engine::TargetedAction::create(picture, engine::Sequence::create(back)));
}

// Opens the gate in both listeners; a status or progress event that arrives earlier is dropped.
void ParalaxSprite::startLoadODR() {
  loading = true;
}

void ParalaxSprite::odrLoadingStatus(float progress) {
  if (!progressBar) return;
  progressBar->setVisible(true);
  if (progress != progressBar->getProgress()) progressBar->setProgressWithOutHide(progress);
}

void ParalaxSprite::odrLoadingCompleted(int status) {
  // Cleared before "OPEN_CHAR" goes out, so a further status event is ignored until startLoadODR
  // is called again.
  loading = false;
  engine::EventDispatcher& dispatcher = engine::Director::getInstance()->getEventDispatcher();
  switch (status) {
    case 2:
      if (progressBar) {
        progressBar->setProgressWithOutHide(1.0f);
        // The full bar stays for half a second, but the character is opened at once, without
        // waiting for it to hide.
        progressBar->runAction(
            engine::Sequence::create(engine::DelayTime::create(0.5f), engine::Hide::create()));
      }
      dispatcher.dispatchCustomEvent("OPEN_CHAR", capitalizedName(name));
      break;
    case 0:
      if (progressBar) progressBar->setVisible(false);
      dispatcher.dispatchCustomEvent("OPEN_CHAR", capitalizedName(name));
      break;
    case 1:
      if (progressBar) {
        progressBar->setVisible(false);
        // Emptied so that another attempt starts from zero; no "OPEN_CHAR" is sent, so the view
        // stays as it is.
        progressBar->setProgressWithOutHide(0.0f);
      }
      break;
    default:
      break;
  }
}
