// The movement of each demonstration (demonstration.h), one function each, grouped by kind in
// movements_*.cpp. Phase runs 0 .. 1 over the clip and every movement ends where it starts.
#pragma once

#include "tools/bake/hands/demonstration.h"

namespace hands {

// The ball the movements are made around (radius), and from the hand's axis to the skin of
// its palm.
constexpr float kPiece = 70;
constexpr float kPalmSkin = 38;
constexpr float kTwoPi = 6.2831853f;

// Poses the movements share (movements_common.cpp).
HandPose palmDown(glm::vec3 fingers);
HandPose palmUp(glm::vec3 fingers);
// The other hand lying on the table at the left, fingertips against the piece, steadying it
// (in the mirror, so it is written for the left hand).
HandPose steadyingHand(float pieceHalfWidth);
// Thumb and index closed tip to tip; pinchPoint() is where they meet, in the hand's frame.
HandPose pinching(float closed);
glm::vec3 pinchPoint();
// Phase repeated `times` over the clip.
float cycles(float phase, int times);

HandsFrame holdMovement(float phase);
HandsFrame idleMovement(float phase);
HandsFrame ballMovement(float phase);
HandsFrame sausageMovement(float phase);
HandsFrame flatMovement(float phase);
HandsFrame pinchMovement(float phase);
HandsFrame pointMovement(float phase);
HandsFrame pokeMovement(float phase);
HandsFrame smoothMovement(float phase);
HandsFrame joinMovement(float phase);
HandsFrame cutMovement(float phase);
HandsFrame bendMovement(float phase);
HandsFrame twistMovement(float phase);

}  // namespace hands
