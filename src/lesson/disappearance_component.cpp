/*
 * Builds the action in which loose sprites jump to the centre of the figure area while the figure
 * plays its frames. getAnimation asks selectFlights who flies and when, wraps each flight in an
 * action aimed at its sprite, and runs them beside figureSequence. The two halves are tied only by
 * timing: the flights wait for a time computed from the frame interval, not for the figure itself.
 */
#include "lesson/disappearance_component.h"

#include <algorithm>

#include "app/parameters.h"
#include "audio/audio_constructor.h"
#include "engine/actions/actions.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "lesson/current_animal_config.h"

using engine::FiniteTimeAction;

namespace {

engine::CallFunc* nothing() {
  return engine::CallFunc::create(nullptr);
}

// The frames [from, to) shown for `interval` seconds each, once; null when there are none.
FiniteTimeAction* animationOf(const std::vector<engine::RefPtr<engine::SpriteFrame>>& frames,
                              size_t from, size_t to, float interval) {
  if (from >= to) return nullptr;
  std::vector<engine::SpriteFrame*> part;
  for (size_t i = from; i < to; ++i)
    part.push_back(frames[i].get());
  return engine::Animate::create(engine::Animation::createWithSpriteFrames(part, interval));
}

// The top layer's frame size, without the sprite's own scale.
float boxArea(const AlphaSprite& sprite) {
  const engine::Rect box = sprite.getBoundingBox();
  return box.size.width * box.size.height;
}

}  // namespace

DisappearanceComponent::DisappearanceComponent(const std::string& type, float time, float interval,
                                               const std::vector<std::string>& images, bool rotate,
                                               float startTime, int pauseAfterFrame,
                                               float pauseTime, float startHopTime, bool joke,
                                               const std::string& customAudio, float delay)
    : rotate(rotate),
      pauseAfterFrame(pauseAfterFrame),
      pauseTime(pauseTime),
      startHopTime(startHopTime),
      startTime(startTime),
      joke(joke),
      delay(delay),
      customAudio(customAudio),
      lastImage(images.empty() ? "" : images.back()),
      type(type),
      time(time),
      interval(interval) {
  // frames can end up shorter than images, while lastImage keeps the last name whether or not its
  // frame was found.
  for (const std::string& name : images)
    if (engine::SpriteFrame* frame =
            engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name))
      frames.emplace_back(frame);
}

std::vector<DisappearanceComponent::Flight> DisappearanceComponent::selectFlights(int count) const {
  std::vector<Flight> flights;
  // Drops any index outside the sprites, which covers letters past the last sprite and characters
  // that sort before 'a'.
  const auto add = [&](int index, float wait) {
    if (index >= 0 && index < count) flights.push_back({index, wait});
  };
  if (type.empty()) {
    for (int i = 0; i < count; ++i)
      add(i, i * delay);
  } else if (type.size() >= 2 && type[1] == '+') {
    // For "c+" with 5 sprites and a delay of 0.2, first is 2, so sprites 2, 3 and 4 wait 0, 0.2
    // and 0.4 seconds.
    const int first = letterIndex(type[0]);
    for (int i = std::max(first, 0); i < count; ++i)
      add(i, (i - first) * delay);
  } else if (type.size() >= 2) {
    // The wait follows the letter's place in the text, not the number of flights kept. With 3
    // sprites and a delay of 0.2, "axc" gives sprite 0 at 0 and sprite 2 at 0.4, so the slot of x
    // stays empty.
    for (size_t k = 0; k < type.size(); ++k)
      add(letterIndex(type[k]), k * delay);
  } else {
    add(letterIndex(type[0]), 0);
  }
  return flights;
}

std::string DisappearanceComponent::namingLetters(const std::string& type) {
  if (type.size() >= 2 && type[1] == '+') return type.substr(0, 1);
  return type;
}

std::string DisappearanceComponent::flightSoundFor(float area) {
  // The limits are the areas of squares with sides 280 and 450, multiplied by layoutScale. At a
  // scale of 1 a 300 by 300 box covers 90000 and gets the middle sound; an area equal to a limit
  // falls into the larger class.
  const float S = Parameters::getInstance()->layoutScale;
  if (area < 78400 * S) return "Part_Fly_small";
  if (area < 202500 * S) return "Part_Fly_middle";
  return "Part_Fly_big";
}

int DisappearanceComponent::customAudioIndex() const {
  if (type.empty()) return 0;
  // The "+" form counts only sprite 0 as its first, so a form not starting at a never plays it.
  if (type.size() >= 2 && type[1] == '+') return letterIndex(type[0]) == 0 ? 0 : -1;
  // The first letter decides even when it is not the lowest: "cab" gives 2.
  return letterIndex(type[0]);
}

FiniteTimeAction* DisappearanceComponent::flightSound(const std::string& name) const {
  // Sounds are added only at a boost of exactly 1. The empty callback takes their place, so the
  // caller can put the result into its list without a null check.
  if (Parameters::getInstance()->boost != 1.0f) return nothing();
  FiniteTimeAction* sound = AudioConstructor::effect(name, "HANDS");
  return sound ? sound : nothing();
}

FiniteTimeAction* DisappearanceComponent::figureSequence(Figure* figure) const {
  // Clamped to the frames actually found, since frames may hold fewer than the script listed. With
  // 10 frames, a pause after 4 and an interval of 0.1, the parts last 0.4 seconds, pauseTime and
  // 0.6 seconds.
  const size_t pause = static_cast<size_t>(std::clamp(pauseAfterFrame, 0, int(frames.size())));
  std::vector<FiniteTimeAction*> parts = {animationOf(frames, 0, pause, interval),
                                          engine::DelayTime::create(pauseTime),
                                          animationOf(frames, pause, frames.size(), interval)};
  // animationOf gives null for an empty range, as when the pause comes before the first frame or
  // after the last, and such entries must not reach the Sequence.
  std::erase(parts, nullptr);
  FiniteTimeAction* animation = engine::Sequence::create(parts);
  if (joke && Parameters::getInstance()->boost == 1.0f) {
    const CurrentAnimalConfig* character = CurrentAnimalConfig::instance;
    const std::string sound = (character ? character->name : "") + "/joke.mp3";
    animation = engine::Spawn::create(animation, AudioConstructor::effect(sound, "JOKE"));
  }
  return engine::TargetedAction::create(
      figure, engine::Sequence::create(engine::DelayTime::create(startTime), engine::Show::create(),
                                       animation));
}

FiniteTimeAction* DisappearanceComponent::getAnimation(
    const std::vector<engine::RefPtr<AlphaSprite>>& sprites, Figure* figure) const {
  const Parameters* parameters = Parameters::getInstance();
  const std::vector<Flight> selection = selectFlights(static_cast<int>(sprites.size()));
  const bool singleLetter = type.size() == 1;

  std::vector<FiniteTimeAction*> flights;
  if (!selection.empty()) {
    // Measured once on the first sprite to fly; all flights of this component then share that
    // sound unless customAudio is set. The check above guarantees that front() exists.
    const std::string sizeSound = flightSoundFor(boxArea(*sprites[selection.front().index]));
    const int customIndex = customAudioIndex();
    for (const Flight& flight : selection) {
      AlphaSprite* sprite = sprites[flight.index].get();
      std::vector<FiniteTimeAction*> together = {engine::JumpTo::create(
          time, parameters->getMainFigureLayerCenter(), parameters->visibleHeight / 4, 1)};
      // Two turns of 135 degrees, each over half the flight, add up to 270 degrees by landing.
      if (rotate)
        together.push_back(engine::Sequence::create(engine::RotateBy::create(time * 0.5f, 135),
                                                    engine::RotateBy::create(time * 0.5f, 135)));
      if (customAudio.empty())
        together.push_back(flightSound(sizeSound));
      else
        together.push_back(flight.index == customIndex ? flightSound(customAudio) : nothing());
      FiniteTimeAction* move = engine::Spawn::create(together);
      if (!singleLetter)
        move = engine::Sequence::create(engine::DelayTime::create(flight.wait), move);
      flights.push_back(engine::TargetedAction::create(sprite, move));
    }
  }

  // With pauseAfterFrame 4 and an interval of 0.1, the flights begin after 0.9 seconds. startTime
  // is not part of this sum; it delays only the figure.
  std::vector<FiniteTimeAction*> result = {
      engine::Sequence::create(engine::DelayTime::create(pauseAfterFrame * interval + 0.5f),
                               engine::Spawn::create(flights))};
  if (figure) result.push_back(figureSequence(figure));
  return engine::Spawn::create(result);
}
