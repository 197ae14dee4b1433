/*
 * Builds the stripe ready to be added to its container: loads the frame or falls back to an empty
 * sprite, then scales and places either one the same way.
 */
#include "modelling/dark_stripe_layer.h"
#include "engine/core/log.h"

#include <cstdio>

#include "app/parameters.h"

DarkStripeLayer* DarkStripeLayer::create() {
  auto* stripe = new DarkStripeLayer();
  if (!stripe->initWithSpriteFrameName(FRAME)) {
    engine::Log::diagnosticf("DarkStripeLayer", "the sprite frame %s is not loaded", FRAME);
    if (!stripe->init()) {
      delete stripe;
      return nullptr;
    }
  }
  stripe->autorelease();
  const Parameters& p = *Parameters::getInstance();
  const auto H = static_cast<float>(p.visibleHeight);
  const engine::Size size = stripe->getContentSize();
  stripe->setScaleX(p.layoutScale);
  // The empty fallback can have no height to divide by.
  if (size.height > 0) stripe->setScaleY(H / size.height);
  stripe->setAnchorPoint({0, 1});
  stripe->setPosition(0, 0);
  stripe->setGlobalZOrder(GLOBAL_Z);
  return stripe;
}
