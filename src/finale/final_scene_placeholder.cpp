// The stand-in for the final scene (see final_scene_placeholder.h); the real scene replaces both
// files.
#include "finale/final_scene_placeholder.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "modelling/clay.h"

engine::Scene* FinalScene::createScene(Clay* clay) {
  engine::Scene* scene = engine::Scene::create();
  if (FinalScene* layer = create(clay)) scene->addChild(layer);
  return scene;
}

FinalScene* FinalScene::create(Clay* clay) {
  auto* layer = new FinalScene();
  layer->clay = clay;
  return engine::autoreleaseIf(layer, layer->init());
}

void FinalScene::onEnter() {
  Layer::onEnter();
  // One frame on screen, so the scene switch is seen (and traced) before it goes.
  scheduleOnce([this](float) { closeScene(); }, 0, "closeScene");
}

void FinalScene::closeScene() {
  if (closed) return;
  closed = true;
  if (clay) clay->setFinished(false);
  engine::Director::getInstance()->popScene();
}
