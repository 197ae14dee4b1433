// ActionNode: a shaping step. 3D hands demonstrate the movement on component 0, which they
// hold, while every component cross-fades through the images of the step's conversions and
// the narration is spoken. Built from an `Action` element of the lesson script; owns its
// conversions.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lesson/conversion.h"
#include "lesson/player_node.h"

class ActionNode : public PlayerNode {
 public:
  // lastImage: the figure image current at this point of the script. conversions must not be
  // empty and every one needs as many images as the first (the reader sees to it).
  ActionNode(const std::string& partType, const std::string& actionType, float time,
             float alphaTimeForCopy, float handRotate, float offsetX, float offsetY, bool autoNext,
             bool handMirroring, bool needRepeatAudio,
             std::vector<std::unique_ptr<Conversion>> conversions, const std::string& lastImage,
             const std::string& audioText, const std::string& tag);

  PNode getPNode(const GPNode& before) override;
  FinalState getFinalState() const override { return finalState; }
  bool autoPlayNext() const override { return autoNext; }
  bool canSkip() const override { return true; }

  // The step's number of components: the images of its first conversion.
  int componentCount() const;
  // The timing of component i's cross-fades, one entry per conversion.
  std::vector<Intervals> intervalsFor(int component) const;

  std::string partType;
  std::string actionType;  // upper case; names the hands demonstration, "" = plain hands
  float time = 0;          // kept with the step; nothing depends on it
  float alphaTimeForCopy = 0;
  float handRotate = 0;  // degrees
  float offsetX = 0;     // times layoutScale where used
  float offsetY = 0;
  bool autoNext = false;
  bool handMirroring = false;
  bool needRepeatAudio = true;
  std::string audioText;
  FinalState finalState;
  std::vector<std::unique_ptr<Conversion>> conversions;
  std::string tag;

 private:
  // Where component 0 sits inside the hands' "Part" node, so that it lies at its own place.
  engine::Vec2 heldPiecePosition() const;
};
