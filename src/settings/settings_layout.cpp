/*
 * Turns the screen's size into the shared measurements and places the pieces that depend on them.
 * Call current() first: the other methods read the fields it fills in.
 */
#include "settings/settings_layout.h"

#include "app/fonts.h"
#include "app/localizable_string.h"
#include "app/parameters.h"
#include "settings/settings_widgets.h"

SettingsLayout SettingsLayout::current() {
  const Parameters* p = Parameters::getInstance();
  SettingsLayout layout;
  layout.width = static_cast<float>(p->visibleWidth);
  layout.height = static_cast<float>(p->visibleHeight);
  // A screen 1024 wide gives 0.5, so a design length of 100 takes 50 units here.
  layout.design = layout.width / 2048;
  layout.layoutScale = p->layoutScale;
  layout.centreX = layout.width / 2;
  layout.centreY = layout.height / 2;
  // The limit itself counts as short: 2048 by 1024 gives exactly 0.5.
  layout.shortScreen = layout.height / layout.width <= 0.5f;
  return layout;
}

bool SettingsLayout::cover(engine::LayerColor* layer, std::uint8_t opacity) const {
  return layer->initWithColor(engine::Color4B{255, 255, 255, opacity}, width, height);
}

engine::Label* SettingsLayout::title(const std::string& key, float fontSize,
                                     const engine::Color3B& color, float scale, float top) const {
  engine::Label* label =
      engine::Label::createWithTTF(LocalizableString::get(key), MENU_FONT, fontSize);
  label->setColor(color);
  label->setScale(scale);
  label->setAnchorPoint({0.5f, 1});
  label->setPosition(centreX, top);
  return label;
}

engine::Sprite* SettingsLayout::homeButton() const {
  const float b = layoutScale;
  engine::Sprite* button = settings_widgets::frameOrEmpty("Button_HOME.png");
  // Anchored by its top-right corner, so the position below is that corner. At a layout scale of
  // 0.5 the short-screen inset is 15.
  button->setAnchorPoint({1, 1});
  button->setScale(b);
  button->setPosition(shortScreen ? engine::Vec2(width - 30 * b, height - 30 * b)
                                  : engine::Vec2(width, height));
  return button;
}
