// Disappearance: a joining step. Its components play one after another, each flying loose
// components onto the figure while the figure shows the joined result. Every Disappearance is a
// stop, and one with a joke cannot be skipped until its whole sequence has run. Built from a
// `Disappearance` element of the lesson script; owns its components.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lesson/disappearance_component.h"
#include "lesson/player_node.h"

class Disappearance : public PlayerNode {
 public:
  // components must not be empty (the reader sees to it).
  Disappearance(std::vector<std::unique_ptr<DisappearanceComponent>> components,
                const std::string& partType, const std::string& audioText);

  PNode getPNode(const GPNode& before) override;
  FinalState getFinalState() const override { return finalState; }
  bool autoPlayNext() const override { return false; }
  bool canSkip() const override { return skippable; }

  // No loose components remain; the figure shows the last component's last image.
  FinalState finalState;
  std::string partType;
  std::string audioText;
  bool skippable = false;
  bool hasJoke = false;
  std::vector<std::unique_ptr<DisappearanceComponent>> components;
};
