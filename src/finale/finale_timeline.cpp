/*
 * Builds the finale's actions and moves it from one phase to the next by flags rather than by one
 * long sequence. The scene runs the action from firstPhase. The end of the turn and the end of the
 * praise each come back through audioFinished, and the later of the two starts the second phase.
 * That phase runs on the figure itself and leads through startTalking to the endless mouth loop,
 * which stopTalking ends. The callbacks hold a bare pointer to the timeline, so it must outlive
 * the actions and the listener.
 */
#include "finale/finale_timeline.h"

#include <cstdlib>
#include <vector>

#include "app/parameters.h"
#include "audio/audio_constructor.h"
#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/input/event_custom.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener_custom.h"
#include "lesson/current_animal_config.h"

Figure* FinaleTimeline::createFigure(const Final360& final360) {
  if (final360.turnFrames.empty()) return nullptr;
  Figure* figure = Figure::createWithSpriteFrame(final360.turnFrames.front().get());
  if (!figure) return nullptr;
  figure->setScale(Parameters::getInstance()->textureScale);
  // Without a current configuration the figure keeps its default anchor and position; only the
  // scale is set.
  if (const CurrentAnimalConfig* config = CurrentAnimalConfig::instance) {
    figure->setAnchorPoint(config->anchor);
    figure->setPosition(config->position);
  }
  return figure;
}

FinaleTimeline::FinaleTimeline(const Final360& final360, Figure* figure)
    : final360(final360), figure(figure) {}

engine::FiniteTimeAction* FinaleTimeline::firstPhase(Confeti* confetti) {
  // The callback's copy of this reference keeps the confetti alive until the action is gone. A
  // null confetti is allowed and simply skips the burst.
  engine::RefPtr<Confeti> burst(confetti);
  engine::FiniteTimeAction* celebration =
      engine::Spawn::create(engine::CallFunc::create([burst] {
                              if (burst) burst->play();
                            }),
                            AudioConstructor::effect("FireWorks", "SOUND_DESIGN"));
  // Targeted, so the turn plays on the figure whichever node runs the whole phase.
  engine::FiniteTimeAction* turn = engine::TargetedAction::create(
      figure.get(),
      engine::Sequence::create(
          final360.get360Animation(kTurnSecondsPerFrame), engine::CallFunc::create([this] {
            // Set before the event goes out: audioFinished does not match the turn's payload, it
            // only finds the flag already set when it tests both.
            turnDone = true;
            engine::Director::getInstance()->getEventDispatcher().dispatchCustomEvent(
                "AUDIO_FINISH", std::string("DONE_FINISH_AUDIO_360"));
          })));
  engine::FiniteTimeAction* praise =
      engine::Sequence::create(engine::DelayTime::create(kPraiseDelay),
                               AudioConstructor::narration(final360.doneText, "DONE_FINISH_AUDIO"));
  return engine::Spawn::create(celebration, turn, praise);
}

void FinaleTimeline::audioFinished(const std::string& payload) {
  if (payload == "DONE_FINISH_AUDIO") praiseDone = true;
  if (payload == "LIPS") stopTalking();
  // Tested after every payload, so the order of the two endings does not matter. If the praise
  // ends first, its payload finds turnDone false and nothing happens; the turn's event then passes
  // the test. secondPhaseStarted keeps later payloads from starting the phase again.
  if (turnDone && praiseDone && !secondPhaseStarted) {
    turnDone = false;
    praiseDone = false;
    startSecondPhase();
  }
}

void FinaleTimeline::listen(engine::Node* owner) {
  engine::Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(
      engine::EventListenerCustom::create("AUDIO_FINISH",
                                          [this](engine::EventCustom* event) {
                                            if (const std::string* payload = event->getString())
                                              audioFinished(*payload);
                                          }),
      owner);
}

// The random openings are drawn once, when the animation is built, so each repeat replays the same
// 50 movements.
engine::ActionInterval* FinaleTimeline::mouthAnimation() const {
  const int n = static_cast<int>(final360.lipsFrames.size());
  // The guard also protects the draw below: with one picture the remainder is always 0 and the
  // loop would not end, and with none it would divide by zero.
  if (n < 2) return nullptr;  // every draw would be the closed mouth
  engine::Animation* animation = engine::Animation::create();
  for (int movement = 0; movement < kMouthMovements; ++movement) {
    int opening = 0;
    while (opening == 0)
      opening = std::rand() % n;
    // Adds the pictures from closed up to the opening; the next movement's picture 0 shuts the
    // mouth. With 4 pictures an opening of 2 adds pictures 0, 1 and 2, and one pass holds between
    // 100 and 200 pictures.
    for (int frame = 0; frame <= opening; ++frame)
      animation->addSpriteFrame(final360.lipsFrames[frame].get());
  }
  animation->setDelayPerUnit(kMouthSecondsPerFrame);
  return engine::Repeat::create(engine::Animate::create(animation), kMouthRepeats);
}

void FinaleTimeline::startSecondPhase() {
  secondPhaseStarted = true;
  if (onSecondPhase) onSecondPhase();
  std::vector<engine::FiniteTimeAction*> finish;
  if (!final360.finishFrames.empty()) {
    std::vector<engine::SpriteFrame*> frames;
    for (const auto& frame : final360.finishFrames)
      frames.push_back(frame.get());
    finish.push_back(engine::Animate::create(
        engine::Animation::createWithSpriteFrames(frames, final360.interval, 1)));
  }
  finish.push_back(AudioConstructor::effect(final360.audio, "ANIMATION"));
  // The sound and the pictures run together, and the pause begins when the longer of them ends.
  figure->runAction(engine::Sequence::create(engine::Spawn::create(finish),
                                             engine::DelayTime::create(kPauseBeforeTalking),
                                             engine::CallFunc::create([this] { startTalking(); })));
}

void FinaleTimeline::startTalking() {
  // "LIPS" can arrive before the talking has begun, for instance during the first phase. The
  // finish then still plays, but the figure stays silent.
  if (talkingStopped) return;
  if (onTalking) onTalking();
  std::vector<engine::FiniteTimeAction*> talking = {AudioConstructor::getAudioAction(
      final360.lipsText, "LIPS", true, final360.pitch, true, final360.speed)};
  if (engine::ActionInterval* mouth = mouthAnimation()) talking.push_back(mouth);
  figure->runAction(engine::Spawn::create(talking));
}

// Stopping all actions also drops a finish or pause still running, so a pending startTalking is
// not reached. The mouth may be caught half open, hence the return to the first turn picture.
void FinaleTimeline::stopTalking() {
  talkingStopped = true;
  figure->stopAllActions();
  if (!final360.turnFrames.empty()) figure->setSpriteFrame(final360.turnFrames.front().get());
}
