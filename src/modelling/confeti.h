// Confeti: the confetti burst of the final scene — one particle system per confetti image,
// all from the same description, stopped until play() fires them together.
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/particle_system.h"

class Confeti : public engine::Node {
 public:
  // One stopped system per image, in order, each drawing its own image. Without a readable
  // description there are no systems and play() does nothing.
  static Confeti* init(const std::string& descriptionFile, const std::vector<std::string>& images);
  using Node::init;

  // Stops every system and starts it again: one fresh burst from all of them at once.
  void play();

  const std::vector<engine::RefPtr<engine::ParticleSystem>>& getSystems() const { return systems; }

 protected:
  Confeti() = default;

 private:
  std::vector<engine::RefPtr<engine::ParticleSystem>> systems;
};
