// A fixture that gives each test a fresh director in fixed-step mode (1/60 s a frame) and
// helpers to run frames and a scene, so timelines can be asserted frame by frame.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/core/scene.h"

namespace testing_support {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Director::destroyInstance();
    director = engine::Director::getInstance();
    director->setFixedStep(true);
    director->setWinSize({1480, 720});
  }
  void TearDown() override { engine::Director::destroyInstance(); }

  // Runs n frames of 1/60 s each.
  void frames(int n) {
    for (int i = 0; i < n; ++i)
      director->mainLoop();
  }
  // Makes a scene, runs it and applies the switch, so nodes added to it are running.
  engine::Scene* runScene() {
    engine::Scene* scene = engine::Scene::create();
    director->runWithScene(scene);
    frames(1);
    return scene;
  }

  engine::Director* director = nullptr;
};

}  // namespace testing_support
