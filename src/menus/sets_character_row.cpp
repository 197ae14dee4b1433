// The character row of an open set: opening and closing the set, the row's geometry and
// motion, its half of the touches, and choosing a character, which leads through the loading
// scene to the clay colours scene.
#include <algorithm>
#include <cmath>

#include "app/parameters.h"
#include "app/texture_loader.h"
#include "audio/audio_constructor.h"
#include "engine/actions/animate.h"
#include "engine/actions/animation.h"
#include "engine/actions/delay_time.h"
#include "engine/actions/ease_actions.h"
#include "engine/actions/instant_actions.h"
#include "engine/actions/move_actions.h"
#include "engine/actions/repeat.h"
#include "engine/actions/sequence.h"
#include "engine/actions/spawn.h"
#include "engine/actions/targeted_action.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/services/analytics.h"
#include "menus/loading.h"
#include "menus/paralax_sprite.h"
#include "menus/sets.h"
#include "menus/start.h"
#include "modelling/status_bar.h"
#include "modelling/touch_target.h"

namespace {

// The per-frame job of the row runs under this one key, both the shift and the return after an
// overshoot, so closing a set or landing ends whichever is pending.
constexpr const char* kMoveChar = "moveChar";

}  // namespace

// The offset count / 2 is an integer division, so x = 0 picks the middle frame. With 19 frames, x
// = 0 gives 9, x = 512 gives 4.75 + 9, cut to 13, and x = 1024 gives 18. Values beyond the ends
// are clamped, and an empty list gives 0, which callers must not use as an index.
int Sets::turnFrameFor(float x, int count) {
  if (count <= 0) return 0;
  const int f =
      static_cast<int>(x / 2048 * static_cast<float>(count) + static_cast<float>(count / 2));
  // A figure drawn with fewer than 19 turning frames repeats its last one.
  return std::clamp(f, 0, std::min(18, count - 1));
}

// Falls in a straight line from the centre: x = 0 gives 1, x = 512 gives 0.8, and from 1024
// outwards the floor of 0.6 holds.
float Sets::charScaleFor(float x) {
  return std::max(0.6f, 0.6f + 0.4f * (1 - std::fabs(x) / 1024));
}

// The opacity is used up over the first 0.15 of lost scale. At |x| = 192 the scale is 0.925 and
// the opacity about half; at 384 the scale is 0.85 and it reaches 0. The clamp catches the
// negative results further out.
int Sets::charAlphaFor(float scale) {
  const int alpha = static_cast<int>(255 - (1 - scale) / 0.15f * 255);
  return std::clamp(alpha, 0, 255);
}

// ---- opening and closing --------------------------------------------------------------------

void Sets::selectCurrentSet() {
  // Set before any animation starts, so that openCharacterByName refuses requests until the row is
  // at rest.
  mode = OPENING;
  playSound("T1");
  const auto c = static_cast<size_t>(currentSet);
  MenuSet& set = sets[c];
  set.nameLabel->setVisible(false);
  backdrop->setVisible(true);
  for (size_t i = 0; i < sets.size(); ++i)
    sets[i].node->setLocalZOrder(i == c ? 9 : 6);
  set.callToAction->setVisible(false);

  const float carouselScale = Parameters::getInstance()->carouselScale;
  std::vector<engine::FiniteTimeAction*> cardActions;
  for (ParalaxSprite* card : set.sprites) {
    if (!card->isCharacter()) {
      card->setVisible(false);
      continue;
    }
    // The same position, scale and frame that arrangeChar will compute for this offset, so the
    // figure does not jump when the row takes over from the animation.
    const engine::Vec2 target(card->x360 + charOffset[c], card->y360);
    const float s = charScaleFor(target.x);
    const int f = turnFrameFor(target.x, static_cast<int>(card->turnFrames.size()));
    engine::FiniteTimeAction* open = engine::Sequence::create(
        engine::Spawn::create(engine::EaseIn::create(engine::MoveTo::create(0.2f, target), 0.5f),
                              card->getAlphaAimationTo(s * carouselScale, f)),
        engine::CallFunc::create([card] {
          // The flat picture gives way to the turning figure only after the move and fade have
          // ended.
          card->picture->setVisible(false);
          card->holder->setVisible(true);
        }));
    cardActions.push_back(engine::TargetedAction::create(card, open));
  }
  std::vector<engine::FiniteTimeAction*> steps;
  // A set without character cards has nothing to animate, and only the delay and the final step
  // run.
  if (!cardActions.empty()) steps.push_back(engine::Spawn::create(cardActions));
  steps.push_back(engine::DelayTime::create(0.5f));
  steps.push_back(engine::CallFunc::create([this, c] {
    mode = CHAR_REST;
    backButton->setVisible(true);
    moreAppsButton->setVisible(false);
    settingsButton->setVisible(false);
    // The mode and the buttons are already switched here, so an empty set can still be left with
    // the back button.
    if (characters[c].empty()) return;  // no row to scroll to
    // The flag is shared by all sets: only the first opening scrolls to the upper limit. Later
    // ones pass the set's present offset as the target, which the first step accepts at once, so
    // the row stays where it was left.
    if (firstOpen) {
      firstOpen = false;
      shiftChar(charOffsetMax[c]);
    } else {
      shiftChar(charOffset[c]);
    }
    onFinishRotateChar();
    arrangeChar();
  }));
  runAction(engine::Sequence::create(steps));
}

void Sets::closeCurrentSet() {
  // Ends a running opening or idle loop and, with the next line, the row's motion. Otherwise a
  // late step could rearrange the cards while they travel back.
  stopAllActions();
  unschedule(kMoveChar);
  // The next opening calls shiftChar by itself, and that move should make no swipe sound.
  silentCharMove = true;
  AudioConstructor::stop();
  playSound("T1");
  const auto c = static_cast<size_t>(currentSet);
  MenuSet& set = sets[c];
  // The idle loop may have been cut off with the idle sprite showing, so the centred card is put
  // back to its turning figure before it flies home.
  const int j = currentChar[c];
  if (j >= 0 && j < static_cast<int>(characters[c].size())) {
    ParalaxSprite* centred = characterCard(currentSet, j);
    if (engine::Sprite* turn = centred->getTurnSprite()) turn->setVisible(true);
    if (engine::Sprite* idle = centred->getIdleSprite()) idle->setVisible(false);
    if (centred->progressBar) centred->progressBar->setOpacity(0);
  }
  mode = OPENING;
  backdrop->setVisible(false);
  set.callToAction->setVisible(true);
  set.nameLabel->setVisible(true);

  std::vector<engine::FiniteTimeAction*> cardActions;
  for (ParalaxSprite* card : set.sprites) {
    // Covers both kinds of hidden card: the decorations hidden on opening and the characters
    // arrangeChar hid for being off the screen.
    card->setVisible(true);
    if (!card->isCharacter()) continue;
    engine::FiniteTimeAction* back = engine::Sequence::create(
        engine::CallFunc::create([this, card] {
          card->picture->setVisible(true);
          backButton->setVisible(false);
          moreAppsButton->setVisible(true);
          settingsButton->setVisible(true);
        }),
        engine::Spawn::create(
            engine::EaseIn::create(engine::MoveTo::create(0.2f, {card->restX, card->restY}), 0.5f),
            card->getAlphaAimationBack()));
    cardActions.push_back(engine::TargetedAction::create(card, back));
  }
  std::vector<engine::FiniteTimeAction*> steps;
  if (!cardActions.empty()) steps.push_back(engine::Spawn::create(cardActions));
  steps.push_back(engine::CallFunc::create([this] {
    // The set row counts as at rest only once every card is back, and its own finishing step
    // follows from there.
    mode = SET_REST;
    onFinishRotate();
  }));
  runAction(engine::Sequence::create(steps));
}

// ---- geometry and motion --------------------------------------------------------------------

void Sets::arrangeChar() {
  // Stops the idle loop too, since that runs on this layer. Whoever wants the loop must therefore
  // call onFinishRotateChar after this method, not before.
  stopAllActions();
  const auto c = static_cast<size_t>(currentSet);
  const int count = static_cast<int>(characters[c].size());
  const int j = currentChar[c];
  // With the loop stopped midway the idle sprite could stay visible, so the turning figure is
  // restored before the row is laid out.
  if (j >= 0 && j < count) {
    ParalaxSprite* centred = characterCard(currentSet, j);
    if (engine::Sprite* turn = centred->getTurnSprite()) turn->setVisible(true);
    if (engine::Sprite* idle = centred->getIdleSprite()) idle->setVisible(false);
  }
  const float carouselScale = Parameters::getInstance()->carouselScale;
  for (int k = 0; k < count; ++k) {
    ParalaxSprite* card = characterCard(currentSet, k);
    // A card's place is its fixed x360 plus the set's offset, so an offset of -x360 centres it.
    // Frame, scale and opacity all follow from this one value.
    const float x = card->x360 + charOffset[c];
    card->setPosition(x, card->y360);
    const int frames = static_cast<int>(card->turnFrames.size());
    if (engine::Sprite* turn = card->getTurnSprite(); turn && frames > 0)
      turn->setSpriteFrame(card->turnFrames[static_cast<size_t>(turnFrameFor(x, frames))].get());
    const float s = charScaleFor(x);
    const auto alpha = static_cast<uint8_t>(charAlphaFor(s));
    if (card->nameLabel) card->nameLabel->setOpacity(alpha);
    if (card->progressBar) card->progressBar->setOpacity(alpha);
    card->setScale(s * carouselScale);
    // The screen's half width is 1024 units, so cards more than a full screen width from the
    // centre are dropped without the finer test.
    card->setVisible(std::fabs(x) <= 2048 && isOnScreen(sets[c], *card));
  }
}

void Sets::shiftChar(float target) {
  schedule([this, target](float) { moveCharStep(target, false); }, kMoveChar);
  mode = CHAR_MOVING;
  // The silence lasts for one move: the flag is cleared here, so the following shift is heard.
  if (!silentCharMove) playSound("S2");
  silentCharMove = false;
}

void Sets::moveCharStep(float target, bool returning) {
  const auto c = static_cast<size_t>(currentSet);
  // From 0 to a target of -130 the row goes to -50, then -100; the remaining 30 is no more than a
  // step, so it lands on -130 exactly. onFinishRotateChar relies on that exact landing.
  if (std::fabs(target - charOffset[c]) > STEP) {
    charOffset[c] += target > charOffset[c] ? STEP : -STEP;
    arrangeChar();
    return;
  }
  unschedule(kMoveChar);
  mode = CHAR_REST;
  charOffset[c] = target;
  arrangeChar();
  // A landing outside the limits starts a second motion to the limit that was passed. Marking it
  // as returning keeps it from bouncing again.
  if (!returning && (charOffset[c] > charOffsetMax[c] || charOffset[c] < charOffsetMin[c])) {
    const float back = charOffset[c] > charOffsetMax[c] ? charOffsetMax[c] : charOffsetMin[c];
    schedule([this, back](float) { moveCharStep(back, true); }, kMoveChar);
    mode = CHAR_MOVING;
    return;
  }
  onFinishRotateChar();
}

void Sets::onFinishRotateChar() {
  const auto c = static_cast<size_t>(currentSet);
  const int count = static_cast<int>(characters[c].size());
  for (int k = 0; k < count; ++k) {
    // An exact float comparison, which works because a shift ends on the very value -x360. If no
    // card matches, the previous choice stays.
    if (characterCard(currentSet, k)->x360 == -charOffset[c]) {
      if (currentChar[c] != k) mode = CHAR_REST;
      currentChar[c] = k;
      break;
    }
  }
  const int j = currentChar[c];
  if (j < 0 || j >= count) return;
  ParalaxSprite* card = characterCard(currentSet, j);
  engine::Sprite* idle = card->getIdleSprite();
  engine::Sprite* turn = card->getTurnSprite();
  if (!idle || !turn) return;
  // An interval of 0 means none was given, and 18 frames a second is used.
  const float seconds = card->interval == 0 ? 1.0f / 18 : card->interval;
  std::vector<engine::SpriteFrame*> frames;
  for (const auto& frame : card->idleFrames)
    frames.push_back(frame.get());
  std::vector<engine::FiniteTimeAction*> play{AudioConstructor::effect(card->audio, "ANIMATION")};
  if (!frames.empty())
    play.push_back(
        engine::Animate::create(engine::Animation::createWithSpriteFrames(frames, seconds, 1)));
  // The loop runs on the layer and reaches the sprites through targeted actions, so one
  // stopAllActions ends it. Each round swaps to the idle sprite, plays sound and frames together,
  // holds for one more frame time, then shows the turning figure for three seconds.
  runAction(engine::RepeatForever::create(
      engine::Sequence::create(engine::TargetedAction::create(idle, engine::Show::create()),
                               engine::TargetedAction::create(turn, engine::Hide::create()),
                               engine::TargetedAction::create(idle, engine::Spawn::create(play)),
                               engine::DelayTime::create(seconds),
                               engine::TargetedAction::create(turn, engine::Show::create()),
                               engine::TargetedAction::create(idle, engine::Hide::create()),
                               engine::DelayTime::create(3.0f))));
}

// ---- touches in character mode --------------------------------------------------------------

void Sets::charTouchBegan(const engine::Vec2& point) {
  if (backButton->isVisible() && touch_target::contains(backButton, point)) closeCurrentSet();
}

void Sets::charTouchMoved(float delta) {
  const auto c = static_cast<size_t>(currentSet);
  const int count = static_cast<int>(characters[c].size());
  if (count == 0) return;
  // Within the limits the row runs ahead of the finger by half. Pulled further past a limit it
  // resists: with the end card 100 units from the centre the factor is (1 - 100 / 682) x
  // 0.36656892, about 0.31, so a drag of 10 moves it 3.
  float factor = 1.5f;
  if (charOffset[c] > charOffsetMax[c] && delta > 0)
    factor = (1 - std::fabs(characterCard(currentSet, 0)->getPositionX()) / 682) * 0.36656892f;
  else if (charOffset[c] < charOffsetMin[c] && delta < 0)
    factor =
        (1 - std::fabs(characterCard(currentSet, count - 1)->getPositionX()) / 682) * 0.36656892f;
  charOffset[c] =
      std::clamp(charOffset[c] + delta * factor, charOffsetMin[c] - 250, charOffsetMax[c] + 250);
  // A touch that does not shift the row leaves the sound and the idle loop playing.
  if (delta * factor != 0) {
    AudioConstructor::stop();
    arrangeChar();
  }
}

void Sets::charTouchEnded(const engine::Vec2& point, double t, float dx) {
  const float W = static_cast<float>(Parameters::getInstance()->visibleWidth);
  // In a short touch the swipe distance decides first, then the place. With W = 2048, a tap left
  // of 512 or right of 1536 steps the row and one between them chooses the centred character. Only
  // that choice returns early; longer touches just settle on the nearest card.
  if (t < 300) {
    if (dx > 25) {
      swipeLeft();
    } else if (dx < -25) {
      swipeRight();
    } else if (point.x > 0.75f * W) {
      swipeRight();
    } else if (point.x < 0.25f * W) {
      swipeLeft();
    } else {
      selectChar();
      return;
    }
  }
  const int k = nearestCharacter();
  if (k >= 0) shiftChar(-characterCard(currentSet, k)->x360);
}

int Sets::nearestCharacter() const {
  const auto c = static_cast<size_t>(currentSet);
  // Stays -1 for an empty row. The comparison is strict, so of two equally near cards the one with
  // the lower index wins.
  int nearest = -1;
  for (int k = 0; k < static_cast<int>(characters[c].size()); ++k)
    if (nearest < 0 || std::fabs(characterCard(currentSet, k)->getPositionX()) <
                           std::fabs(characterCard(currentSet, nearest)->getPositionX()))
      nearest = k;
  return nearest;
}

// ---- choosing a character -------------------------------------------------------------------

void Sets::selectChar() {
  playSound("T1");
  const auto c = static_cast<size_t>(currentSet);
  const int j = currentChar[c];
  if (j < 0 || j >= static_cast<int>(characters[c].size())) return;
  // Each set remembers one character as loaded, -1 for none. Choosing a different one first
  // releases the textures of the one before; choosing the same again keeps them.
  if (loadedChar[c] != j) {
    if (loadedChar[c] != -1)
      TextureLoader::remove(
          capitalizedName(characters[c][static_cast<size_t>(loadedChar[c])].name));
    loadedChar[c] = j;
  }
  const std::string name = capitalizedName(characters[c][static_cast<size_t>(j)].name);
  engine::Analytics::getInstance().logEvent("Open", {{"figure", name}});
  openStartScene(name);
}

void Sets::openStartScene(const std::string& name) {
  AudioConstructor::stop();
  stopAllActions();
  inputLocked = true;
  // The carousel's scene stays on the stack beneath, so `this` remains valid for the callback, and
  // replaceScene swaps only the loading scene. The name is captured by value because the callback
  // runs after this call has returned.
  engine::Director::getInstance()->pushScene(Loading::createScene([this, name] {
    engine::Director::getInstance()->replaceScene(Start::createScene(name, this));
  }));
}

bool Sets::showCharacterRow(const std::string& name) {
  std::string upper = name;
  // Stored names are compared in upper case. The unsigned char parameter matters, as toupper is
  // undefined for negative values.
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  for (int s = 0; s < setCount(); ++s) {
    const auto c = static_cast<size_t>(s);
    for (int k = 0; k < static_cast<int>(characters[c].size()); ++k) {
      if (characters[c][static_cast<size_t>(k)].name != upper) continue;
      stopAllActions();
      unschedule("move");
      unschedule(kMoveChar);
      // Set s rests at s x 1024, so the negative of that centres it: set 2 needs -2048.
      setOffset = -static_cast<float>(s) * 1024;
      currentSet = s;
      arrange();
      MenuSet& set = sets[c];
      set.nameLabel->setVisible(false);
      set.callToAction->setVisible(false);
      backdrop->setVisible(true);
      for (size_t i = 0; i < sets.size(); ++i)
        sets[i].node->setLocalZOrder(i == c ? 9 : 6);
      // Every card as the opening animation leaves it, so that closing the set undoes it.
      for (ParalaxSprite* card : set.sprites) {
        if (!card->isCharacter()) {
          card->setVisible(false);
          continue;
        }
        // The shift is added to the picture's present position, so the set must be closed when
        // this runs; on an open one it would be applied twice.
        card->picture->setPosition(
            card->picture->getPosition() +
            engine::Vec2(card->offsetX + card->shiftX, card->offsetY + card->shiftY));
        card->picture->setScale(card->openScale);
        card->picture->setOpacity(0);
        card->picture->setVisible(false);
        if (engine::Sprite* turn = card->getTurnSprite()) turn->setOpacity(255);
        card->holder->setVisible(true);
      }
      charOffset[c] = -characterCard(s, k)->x360;
      currentChar[c] = k;
      // Recorded as loaded, so that choosing another character later releases this one's textures.
      loadedChar[c] = k;
      // A later opening then keeps the row's offset instead of scrolling to the upper limit, and
      // the next swipe has its sound.
      firstOpen = false;
      silentCharMove = false;
      mode = CHAR_REST;
      backButton->setVisible(true);
      moreAppsButton->setVisible(false);
      settingsButton->setVisible(false);
      // Comes last because it reads the current set, offset and character set above.
      arrangeChar();
      return true;
    }
  }
  return false;
}

void Sets::openCharacterByName(const std::string& name) {
  // Requests are dropped, not queued, while the row moves, a set opens or closes, or a scene
  // change is under way.
  if (mode != CHAR_REST || inputLocked) return;
  const auto c = static_cast<size_t>(currentSet);
  const int j = currentChar[c];
  if (j < 0 || j >= static_cast<int>(characters[c].size())) return;
  std::string upper = name;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  if (upper != characters[c][static_cast<size_t>(j)].name) return;
  openStartScene(capitalizedName(upper));
}
