// A demonstration: one movement of the two hands that a lesson step names ("BALL",
// "PINCH", …; assets/hands/README.md describes each for lesson authors). A movement is a
// function from the phase of the clip (0 .. 1, where 1 comes back to 0 so clips loop) to the
// pose of both hands and the place of the held piece.
//
// Movements are written in the table's frame: x to the right, y up, z towards the child, the
// held piece's centre at the origin resting on the table. The model then tips the table
// towards the viewer by `viewTilt` so that movements in depth show on screen.
#pragma once

#include <string>
#include <vector>

#include "tools/bake/hands/hand_pose.h"

namespace hands {

struct HandsFrame {
  HandPose right;
  // The left hand written as if it were a right hand in a mirror: the same values as `right`
  // give the mirror image of the right hand.
  HandPose left;
  glm::vec3 part{0};
};

using Movement = HandsFrame (*)(float phase);

struct Demonstration {
  std::string name;
  Movement movement = nullptr;
  float viewTilt = 18;           // degrees
  bool visible = true;           // false: the skeleton and "Part" only, nothing drawn
  bool tool = false;             // the right hand holds the modelling knife
  bool partMoves = false;        // the held piece travels with the hands during the clip
  glm::vec2 sheetPiece{70, 70};  // half size of the piece the contact sheet draws
};

// Every movement the generator knows, in the order of the README.
const std::vector<Demonstration>& demonstrations();
// Null for a name no movement has.
const Demonstration* findDemonstration(const std::string& name);

}  // namespace hands
