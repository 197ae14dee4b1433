// CurrentAnimalConfig: the character being modelled — its name (also the folder of its files),
// its colour, where its figure stands, and its finale description once the 360 view has read it.
// One instance at a time through the static `instance`; whoever closes the lesson deletes it.
#pragma once

#include <memory>
#include <string>

#include "engine/core/math.h"

class Final360;

// Final360 belongs to the finale; deleting it needs its full type, which lives there.
struct Final360Deleter {
  void operator()(Final360* final360) const;
};

class CurrentAnimalConfig {
 public:
  static inline CurrentAnimalConfig* instance = nullptr;

  // Builds a configuration and makes it `instance`; an earlier one is not deleted.
  static CurrentAnimalConfig* create(const std::string& name, const std::string& colorHex,
                                     const engine::Vec2& anchor, const engine::Size& size, float dx,
                                     float dy);
  // Deletes `instance` (and its finale description) and clears it.
  static void destroyInstance();

  CurrentAnimalConfig(const std::string& name, const std::string& colorHex,
                      const engine::Vec2& anchor, const engine::Size& size, float dx, float dy);

  std::string name;
  engine::Color3B color;
  engine::Vec2 position{0, 0};
  engine::Vec2 anchor{0, 0};
  std::unique_ptr<Final360, Final360Deleter> final360;
};
