/*
 * Walks a lesson group by group, rebuilding the scene's state from the final state of the step
 * before each one it plays. Every move first settles currentIndex on the step before the group,
 * then playGroup advances it one step at a time until a stop. For each step, stateAfter makes new
 * sprites and a new figure, and the step turns them into the record handed to the scene.
 */
#include "lesson/player.h"

#include <cstdio>

#include "app/parameters.h"
#include "lesson/current_animal_config.h"
#include "lesson/disappearance.h"
#include "lesson/lesson_script_reader.h"

namespace {

std::vector<std::unique_ptr<PlayerNode>> stepsOfCurrentCharacter() {
  const CurrentAnimalConfig* character = CurrentAnimalConfig::instance;
  if (!character) return {};
  return LessonScriptReader::read(LessonScriptReader::pathFor(character->name));
}

}  // namespace

Player::Player() : steps(stepsOfCurrentCharacter()) {}

Player::Player(std::vector<std::unique_ptr<PlayerNode>> steps) : steps(std::move(steps)) {}

bool Player::canNext() const {
  for (int i = currentIndex + 1; i < static_cast<int>(steps.size()); ++i)
    if (isStop(i)) return true;
  return false;
}

std::vector<PNode> Player::playNext() {
  return playGroup();
}

bool Player::canPrev(bool flag) const {
  if (currentIndex <= 0) return flag;
  return isStop(currentIndex) || flag;
}

// The first loop always moves at least one step, so it leaves the stop it stands on. With stops at
// 3, 6 and 9 and currentIndex 9, it halts at 6; flag true then replays 7 to 9. With flag false the
// second scan goes on to 3, and 4 to 6 are played.
std::vector<PNode> Player::playPrev(bool flag) {
  // Back to the stop that ends the previous group, or −1.
  while (true) {
    if (--currentIndex < 0) {
      currentIndex = -1;
      break;
    }
    if (isStop(currentIndex)) break;
  }
  // One group further back; index 1 and below end the scan unexamined.
  if (!flag) {
    while (true) {
      if (--currentIndex <= 1) break;
      if (isStop(currentIndex)) break;
    }
    // When the first loop already ended at −1, the second one goes to −2; playGroup must start
    // from −1 to play step 0.
    if (currentIndex < -1) currentIndex = -1;
  }
  return playGroup();
}

std::vector<PNode> Player::playGroup() {
  std::vector<PNode> records;
  // Stops at the end too, so a call against the precondition cannot run past the steps.
  while (currentIndex + 1 < static_cast<int>(steps.size())) {
    const int previous = currentIndex++;
    GPNode before = stateAfter(previous);
    PNode record = steps[currentIndex]->getPNode(before);
    record.previousSprites = before.sprites;
    records.push_back(std::move(record));
    if (isStop(currentIndex)) break;
  }
  return records;
}

// The start counts as coming after a disappearance, so the first step is told the same as one that
// follows a Disappearance.
GPNode Player::stateAfter(int previous) const {
  const Parameters* parameters = Parameters::getInstance();
  const float T = parameters->textureScale;
  GPNode g;
  if (previous < 0) {
    g.state = FinalState::start();
    g.afterDisappearance = true;
  } else {
    g.state = steps[previous]->getFinalState();
    g.afterDisappearance = dynamic_cast<const Disappearance*>(steps[previous].get()) != nullptr;
  }

  // The position depends on both the index and the count, so an unloaded frame still fills its
  // slot with an empty sprite; dropping it would shift the components after it.
  const int count = static_cast<int>(g.state.images.size());
  for (int i = 0; i < count; ++i) {
    AlphaSprite* sprite = AlphaSprite::createWithSpriteFrameName(g.state.images[i]);
    if (!sprite) {
      std::printf("Lesson: frame \"%s\" is not loaded; its component is left empty\n",
                  g.state.images[i].c_str());
      sprite = AlphaSprite::create();
    }
    sprite->setScale(T);
    sprite->setPosition(Parameters::getPositionForFigureComponent(i, count, g.state.tag));
    g.sprites.emplace_back(sprite);
  }

  g.figure = Figure::createWithSpriteFrameName(g.state.lastFigure);
  if (!g.figure) {
    std::printf("Lesson: figure frame \"%s\" is not loaded; the figure is left out\n",
                g.state.lastFigure.c_str());
    // The state goes back with a null figure but with all its component sprites, so a step's
    // getPNode can meet a null figure here.
    return g;
  }
  g.figure->setScale(T);
  if (const CurrentAnimalConfig* character = CurrentAnimalConfig::instance) {
    g.figure->setPosition(character->position);
    g.figure->setAnchorPoint(character->anchor);
  }
  return g;
}
