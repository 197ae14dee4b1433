/*
 * Builds a stack of image layers and the actions that cross-fade through it. Layers are added one
 * at a time through addLayer, so a layer's place in the vector is also its local z order, and both
 * the animation and the bounding box rely on that order. Opacities change only when a node runs
 * the returned animation.
 */
#include "lesson/alpha_sprite.h"

#include "audio/audio_constructor.h"
#include "engine/actions/actions.h"

using engine::FiniteTimeAction;

AlphaSprite* AlphaSprite::create() {
  auto* sprite = new AlphaSprite();
  return engine::autoreleaseIf(sprite, sprite->init());
}

AlphaSprite* AlphaSprite::createWithSpriteFrameName(const std::string& name) {
  return createWithSpriteFrameNames({name});
}

AlphaSprite* AlphaSprite::createWithSpriteFrameNames(const std::vector<std::string>& names) {
  auto* sprite = new AlphaSprite();
  // init runs only when there is at least one name, and the first layer that cannot be added ends
  // the loop with ok false.
  bool ok = !names.empty() && sprite->init();
  for (size_t i = 0; ok && i < names.size(); ++i)
    ok = sprite->addLayer(names[i]);
  if (ok) sprite->frameName = names.back();
  return engine::autoreleaseIf(sprite, ok);
}

bool AlphaSprite::addLayer(const std::string& name) {
  Part* layer = Part::createWithSpriteFrameName(name);
  if (!layer) return false;
  if (!layers.empty()) layer->setOpacity(0);
  addChild(layer, static_cast<int>(layers.size()));
  layers.push_back(layer);
  return true;
}

FiniteTimeAction* AlphaSprite::getAnimation(const std::vector<Intervals>& intervals,
                                            bool withSound) const {
  std::vector<FiniteTimeAction*> steps;
  // Comparing a + 1 with the size keeps an empty stack from wrapping the unsigned subtraction.
  // With 3 layers and 5 intervals, a takes only 0 and 1.
  for (size_t a = 0; a + 1 < layers.size() && a < intervals.size(); ++a) {
    const Intervals& timing = intervals[a];
    std::vector<FiniteTimeAction*> together = {
        engine::TargetedAction::create(layers[a], engine::FadeOut::create(timing.duration)),
        engine::TargetedAction::create(layers[a + 1], engine::FadeIn::create(timing.duration))};
    if (withSound) together.push_back(AudioConstructor::effect("appear", "HANDS"));
    FiniteTimeAction* step = engine::Spawn::create(together);
    if (timing.delay > 0)
      step = engine::Sequence::create(engine::DelayTime::create(timing.delay), step);
    steps.push_back(step);
  }
  return engine::Sequence::create(steps);
}

void AlphaSprite::setGlobalZOrder(float z) {
  Node::setGlobalZOrder(z);
  for (Part* layer : layers)
    layer->setGlobalZOrder(z);
}

engine::Rect AlphaSprite::getBoundingBox() const {
  return layers.empty() ? engine::Rect() : layers.back()->getBoundingBox();
}
