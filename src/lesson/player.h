// Player: the lesson's steps in script order and the walk through them for the modelling scene.
// A move never mutates a shared figure: it rebuilds the state before each step it plays from
// that step's predecessor and asks the step for a fresh record. Between moves currentIndex
// points at a stop (or is −1 before the first move). A group is a run of auto steps and the
// stop that ends it.
#pragma once

#include <memory>
#include <vector>

#include "lesson/player_node.h"

class Player {
 public:
  // Reads the script of CurrentAnimalConfig::instance; no steps when there is none.
  Player();
  // A lesson made of these steps.
  explicit Player(std::vector<std::unique_ptr<PlayerNode>> steps);

  // Some step after currentIndex is a stop.
  bool canNext() const;
  // The records of the next group; ask canNext() first.
  std::vector<PNode> playNext();
  bool canPrev(bool flag) const;
  // flag true replays the group ending at the current stop, false the group before it.
  std::vector<PNode> playPrev(bool flag);

  std::vector<std::unique_ptr<PlayerNode>> steps;
  int currentIndex = -1;

 private:
  bool isStop(int index) const { return !steps[index]->autoPlayNext(); }
  // Plays from currentIndex + 1 up to and including the next stop.
  std::vector<PNode> playGroup();
  // The sprites of the state after step `previous` (−1: the start), scaled and placed.
  GPNode stateAfter(int previous) const;
};
