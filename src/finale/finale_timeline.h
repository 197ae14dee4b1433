// FinaleTimeline: the finished character's finale, as the final scene runs it on its figure.
//
// First phase, all at once: the confetti burst and the fireworks; one full turn of the figure
// (1/24 s a picture), which then posts "AUDIO_FINISH" with "DONE_FINISH_AUDIO_360"; and after
// 1.0 s the narrator's praise, which ends with "AUDIO_FINISH" / "DONE_FINISH_AUDIO".
// Second phase, once, when both the turn and the praise are done (whichever ends last): the
// figure plays its finish animation with its sound, waits 0.5 s and starts talking: the
// pitched phrase ("LIPS") while the mouth opens and closes 50 times at random, 1/12 s a
// picture. "AUDIO_FINISH" / "LIPS" (the phrase ended, or the scene silencing the character)
// stops the figure and shows it facing the child again.
//
// The scene hangs its own moves on the two moments it is told about: the second phase starting
// (its buttons fly in) and the talking starting (its speech bubble). It hands every
// "AUDIO_FINISH" payload to audioFinished, or lets listen() do that for it.
//
// A description with fewer than two mouth pictures leaves the mouth still: the phrase is heard
// and the figure keeps its picture. Without finish pictures the finish is only its sound.
// With sound off every narration ends as it starts, so the finale runs on at the turn's pace.
//
// The timeline keeps its own copy of the description, so it outlives the character
// configuration that owns the original (the done button deletes it before the scene leaves).
#pragma once

#include <functional>
#include <string>

#include "engine/actions/action.h"
#include "engine/core/node.h"
#include "engine/core/ref_ptr.h"
#include "finale/final360.h"
#include "lesson/figure.h"
#include "modelling/confeti.h"

class FinaleTimeline {
 public:
  static constexpr float kTurnSecondsPerFrame = 0.041666668f;
  static constexpr float kMouthSecondsPerFrame = 0.0833333f;
  static constexpr int kMouthMovements = 50;
  static constexpr unsigned kMouthRepeats = 2147483647;
  static constexpr float kPraiseDelay = 1.0f;
  static constexpr float kPauseBeforeTalking = 0.5f;

  // The figure the finale plays on: the first turn picture, scaled by textureScale, at the
  // character's figure position and anchor. Null without a turn picture.
  static Figure* createFigure(const Final360& final360);

  FinaleTimeline(const Final360& final360, Figure* figure);

  // Told when the second phase starts and when the figure starts talking.
  std::function<void()> onSecondPhase;
  std::function<void()> onTalking;

  // The first phase, for the scene to run together with its own moves. Building it fires the
  // fireworks, as every sound effect sounds when it is asked for.
  engine::FiniteTimeAction* firstPhase(Confeti* confetti);
  // What every "AUDIO_FINISH" payload means to the finale.
  void audioFinished(const std::string& payload);
  // Hears "AUDIO_FINISH" for as long as owner lives.
  void listen(engine::Node* owner);

  // The 50 mouth movements, each from closed (picture 0) to a random opening of at least 1,
  // repeated 2147483647 times. Null with fewer than two mouth pictures.
  engine::ActionInterval* mouthAnimation() const;

  Figure* getFigure() const { return figure.get(); }
  bool isTurnDone() const { return turnDone; }
  bool isPraiseDone() const { return praiseDone; }
  bool isTalkingStopped() const { return talkingStopped; }
  bool hasSecondPhaseStarted() const { return secondPhaseStarted; }

 private:
  void startSecondPhase();
  void startTalking();
  void stopTalking();

  const Final360 final360;
  engine::RefPtr<Figure> figure;
  bool turnDone = false;
  bool praiseDone = false;
  bool talkingStopped = false;
  bool secondPhaseStarted = false;
};
