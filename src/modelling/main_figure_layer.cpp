/*
 * Loads the grey image, or falls back to an empty sprite, and fits it to the figure area.
 */
#include "modelling/main_figure_layer.h"
#include "engine/core/log.h"

#include <cstdio>

#include "app/parameters.h"

MainFigureLayer* MainFigureLayer::create() {
  auto* layer = new MainFigureLayer();
  if (!layer->initWithFile(IMAGE)) {
    engine::Log::diagnosticf("MainFigureLayer", "cannot load %s", IMAGE);
    if (!layer->init()) {
      delete layer;
      return nullptr;
    }
  }
  layer->autorelease();
  const Parameters& p = *Parameters::getInstance();
  const auto F = static_cast<float>(p.figureAreaWidth);
  const auto H = static_cast<float>(p.visibleHeight);
  const engine::Size size = layer->getContentSize();
  if (size.width > 0 && size.height > 0) layer->setScale(F / size.width, H / size.height);
  // With the size scaled to F × H, this anchor makes the sprite cover x from 0 to F and y from −H
  // to 0 in the container.
  layer->setAnchorPoint({1, 2});
  layer->setPosition(F, H);
  layer->setGlobalZOrder(GLOBAL_Z);
  return layer;
}
