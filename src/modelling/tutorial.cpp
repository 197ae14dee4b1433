/*
 * Builds the swipe hint as an arrow sprite with a hand as its child, and hands the owner an action
 * that moves the hand alone.
 */
#include "modelling/tutorial.h"

#include "engine/actions/actions.h"

namespace {

const char* const kArrow = "Shared/Textures/Arrow_tutorials.png";
const char* const kHand = "Shared/Textures/Hand_tutorials.png";

const engine::Vec2 kHandStart{120, 100};
const engine::Vec2 kSwipeFar{690, 100};
const engine::Vec2 kSwipeBack{220, 100};

}  // namespace

Tutorial* Tutorial::create() {
  auto* tutorial = new Tutorial();
  const bool ok = tutorial->initWithFile(kArrow);
  if (ok) {
    tutorial->hand = engine::Sprite::create(kHand);
    // Without its picture the hand is an empty sprite, so the swipe still has a target.
    if (!tutorial->hand) tutorial->hand = engine::Sprite::create();
    // The anchor is the middle of the picture's top edge, so the swipe's positions say where that
    // point goes.
    tutorial->hand->setAnchorPoint({0.5f, 1.0f});
    tutorial->hand->setPosition(kHandStart);
    tutorial->addChild(tutorial->hand);
  }
  return engine::autoreleaseIf(tutorial, ok);
}

engine::FiniteTimeAction* Tutorial::getAction() const {
  engine::FiniteTimeAction* swipe = engine::Sequence::create(
      engine::MoveTo::create(1.0f, kSwipeFar), engine::MoveTo::create(1.0f, kSwipeBack));
  // Three rounds of 2 s make 6 s. The moves are absolute, so later rounds start from x = 220, not
  // 120, and the hand ends there until reset().
  return engine::TargetedAction::create(hand, engine::Repeat::create(swipe, 3));
}

void Tutorial::reset() {
  hand->setPosition(kHandStart);
}

void Tutorial::setOpacity(uint8_t opacity) {
  Sprite::setOpacity(opacity);
  if (hand) hand->setOpacity(opacity);  // initialising the arrow sets its opacity first
}
