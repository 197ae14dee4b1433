#include "lesson/current_animal_config.h"

#include <cstdlib>

#include "app/parameters.h"
#include "engine/trace/trace.h"

// Final360Deleter is defined beside Final360 (finale/final360.cpp), which it must see whole.

CurrentAnimalConfig* CurrentAnimalConfig::create(const std::string& name,
                                                 const std::string& colorHex,
                                                 const engine::Vec2& anchor,
                                                 const engine::Size& size, float dx, float dy) {
  instance = new CurrentAnimalConfig(name, colorHex, anchor, size, dx, dy);
  // The trace shows whether a closed lesson left its configuration behind.
  engine::Trace::getInstance().write("config", {{"op", "create"}, {"name", name}});
  return instance;
}

void CurrentAnimalConfig::destroyInstance() {
  if (instance)
    engine::Trace::getInstance().write("config", {{"op", "destroy"}, {"name", instance->name}});
  delete instance;
  instance = nullptr;
}

CurrentAnimalConfig::CurrentAnimalConfig(const std::string& name, const std::string& colorHex,
                                         const engine::Vec2& anchor, const engine::Size& size,
                                         float dx, float dy)
    : name(name), anchor(anchor) {
  const unsigned long v = std::strtoul(colorHex.c_str(), nullptr, 16);
  color = {static_cast<uint8_t>((v >> 16) & 255), static_cast<uint8_t>((v >> 8) & 255),
           static_cast<uint8_t>(v & 255)};

  const Parameters* p = Parameters::getInstance();
  const float W = static_cast<float>(p->visibleWidth);
  const float H = static_cast<float>(p->visibleHeight);
  const int L = p->figureAreaWidth;
  // Each placement stands the figure in the middle of the figure area at the right edge.
  if (anchor == engine::Vec2(1.0f, 0.0f)) {
    position = {(W - static_cast<float>(L / 2)) + size.width * 0.5f, (H - size.height) * 0.5f};
  } else if (anchor == engine::Vec2(0.5f, 0.0f)) {
    position = {W - L * 0.5f, (H - size.height) * 0.5f};
  } else if (anchor == engine::Vec2(0.5f, 0.5f)) {
    position = {W - L * 0.5f, H * 0.5f};
  }
  position += engine::Vec2(dx, dy);
}
