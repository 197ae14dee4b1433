/*
 * Builds a white layer over the visible area with one centred line and a key listener that ends
 * the director on back or escape, and gives up before adding either when the base layer cannot be
 * set up.
 */
#include "menus/sets_unavailable.h"

#include "app/fonts.h"
#include "app/localizable_string.h"
#include "app/parameters.h"
#include "engine/core/director.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener_keyboard.h"
#include "engine/nodes/label.h"
#include "modelling/text_contrast.h"

SetsUnavailable* SetsUnavailable::create() {
  auto* layer = new SetsUnavailable();
  return engine::autoreleaseIf(layer, layer->init());
}

bool SetsUnavailable::init() {
  const Parameters* p = Parameters::getInstance();
  const auto W = static_cast<float>(p->visibleWidth);
  const auto H = static_cast<float>(p->visibleHeight);
  if (!initWithColor(engine::Color4B{255, 255, 255, 255}, W, H)) return false;
  // The wrap width is divided by the scale applied afterwards: with W 2000 and layoutScale 2 the
  // text wraps at 800 and covers 1600, 80% of the screen. Height 0 lets the label grow with its
  // lines.
  engine::Label* label = engine::Label::createWithTTF(
      LocalizableString::get(TEXT_KEY), MENU_FONT, 80, engine::Size(W * 0.8f / p->layoutScale, 0),
      engine::TextHAlignment::CENTER);
  label->setScale(p->layoutScale);
  label->setColor(text_contrast::readableOnWhite({68, 203, 199}));
  label->setPosition(W * 0.5f, H * 0.5f);
  addChild(label);
  message = label;

  engine::EventListenerKeyboard* keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [](engine::EventKeyboard::KeyCode key, engine::Event*) {
    if (key == engine::EventKeyboard::KeyCode::KEY_BACK ||
        key == engine::EventKeyboard::KeyCode::KEY_ESCAPE)
      engine::Director::getInstance()->end();
  };
  engine::Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(
      keys, this);
  return true;
}
