// DisappearanceComponent: one joining of a Disappearance step. Chosen loose components jump
// one after another onto the centre of the figure area while the figure plays the frame
// sequence of the joined result.
//
// `type` chooses who flies, a letter standing for the sprite of its index (a = 0, b = 1 …):
// "" every sprite; "c+" from c to the last; "ace" those letters in order; "b" that one alone.
#pragma once

#include <string>
#include <vector>

#include "engine/actions/action.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/sprite_frame.h"
#include "lesson/alpha_sprite.h"
#include "lesson/figure.h"

class DisappearanceComponent {
 public:
  // One sprite that flies and how long it waits before its flight.
  struct Flight {
    int index = 0;
    float wait = 0;
  };

  // Looks the images up in the sprite-frame cache; missing ones are left out of the sequence.
  DisappearanceComponent(const std::string& type, float time, float interval,
                         const std::vector<std::string>& images, bool rotate, float startTime,
                         int pauseAfterFrame, float pauseTime, float startHopTime, bool joke,
                         const std::string& customAudio, float delay);

  // sprites: the loose components before the step (index = component index); figure: the
  // figure sprite, or null to leave the figure out.
  engine::FiniteTimeAction* getAnimation(const std::vector<engine::RefPtr<AlphaSprite>>& sprites,
                                         Figure* figure) const;
  const std::string& getLastImage() const { return lastImage; }

  // Who flies out of `count` sprites, in order; letters naming no sprite are left out.
  std::vector<Flight> selectFlights(int count) const;
  // The letters of `type` that name sprites: "" for every sprite, the first letter of a "+"
  // form, else all of them.
  static std::string namingLetters(const std::string& type);
  // The sprite index a letter of `type` stands for.
  static int letterIndex(char letter) { return letter - 'a'; }
  // Which flight sound suits a sprite whose box covers `area` square points.
  static std::string flightSoundFor(float area);

  bool rotate = false;
  int pauseAfterFrame = 0;
  float pauseTime = 0;
  float startHopTime = 0;  // kept; nothing depends on it
  float startTime = 0;
  bool joke = false;
  float delay = 0.2f;
  std::string customAudio;
  std::string lastImage;
  std::string type;
  float time = 0;
  float interval = 0;
  std::vector<engine::RefPtr<engine::SpriteFrame>> frames;

 private:
  // The sprite index that may play customAudio for this form of `type`.
  int customAudioIndex() const;
  engine::FiniteTimeAction* flightSound(const std::string& name) const;
  engine::FiniteTimeAction* figureSequence(Figure* figure) const;
};
