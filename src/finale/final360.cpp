/*
 * Turns the names in a finale description into sprite frames and holds them with the texts and
 * numbers that came along. Lookup happens once, in the constructor, so playing an animation later
 * needs no further cache access. The turn animation is built afresh from the stored frames on each
 * call.
 */
#include "finale/final360.h"

#include "engine/actions/actions.h"
#include "engine/core/log.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "finale/reading_helpers.h"
#include "lesson/current_animal_config.h"

namespace {

// The result can be shorter than names, or empty, and a frame's position need not match its
// name's: with A, B, C and B unknown, C lands at index 1.
Final360::Frames lookUp(const std::vector<std::string>& names) {
  Final360::Frames frames;
  for (const std::string& name : names) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (frame)
      frames.emplace_back(frame);
    else
      engine::Log::console("Finale: frame \"" + reading::oneLine(name) +
                           "\" is not in the loaded atlases, left out");
  }
  return frames;
}

}  // namespace

// The character configuration owns its Final360 through this deleter, which needs the full type.
void Final360Deleter::operator()(Final360* final360) const {
  delete final360;
}

Final360::Final360(const std::vector<std::string>& finishFrameNames, const std::string& audio,
                   const std::vector<std::string>& turnFrameNames,
                   const std::vector<std::string>& lipsFrameNames, const std::string& lipsText,
                   float pitch, float speed, const std::string& doneText, float interval)
    : finishFrames(lookUp(finishFrameNames)),
      turnFrames(lookUp(turnFrameNames)),
      lipsFrames(lookUp(lipsFrameNames)),
      interval(interval),
      pitch(pitch),
      speed(speed == 0 ? 1.0f : speed),
      lipsText(lipsText),
      doneText(doneText),
      audio(audio) {}

// The closing copy of the first frame adds one picture: 12 turn frames at 0.1 show 13 pictures.
// Without frames the caller still gets an action it can put into a sequence.
engine::ActionInterval* Final360::get360Animation(float secondsPerFrame) const {
  if (turnFrames.empty()) return engine::DelayTime::create(0);
  engine::Animation* animation = engine::Animation::create();
  for (const auto& frame : turnFrames)
    animation->addSpriteFrame(frame.get());
  // The turn ends facing the child again.
  animation->addSpriteFrame(turnFrames.front().get());
  animation->setDelayPerUnit(secondsPerFrame);
  animation->setLoops(1);
  return engine::EaseBackInOut::create(engine::Animate::create(animation));
}
