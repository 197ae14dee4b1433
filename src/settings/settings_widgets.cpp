#include "settings/settings_widgets.h"

#include "app/parameters.h"

namespace settings_widgets {

engine::Sprite* frameOrEmpty(const char* frame) {
  engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
  return sprite ? sprite : engine::Sprite::create();
}

engine::Sprite* cornerCloseButton() {
  const Parameters* p = Parameters::getInstance();
  const auto W = static_cast<float>(p->visibleWidth);
  const auto H = static_cast<float>(p->visibleHeight);
  const float b = p->layoutScale;
  engine::Sprite* button = frameOrEmpty("Button_HOME.png");
  button->setAnchorPoint({1, 1});
  button->setScale(b);
  button->setPosition(H / W <= 0.5f ? engine::Vec2(W - 30 * b, H - 30 * b) : engine::Vec2(W, H));
  return button;
}

}  // namespace settings_widgets
