// Core engine costs per frame: stepping many running actions through the director's frame
// loop, and computing world transforms and bounding boxes of a deep node tree.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/actions/move_actions.h"
#include "engine/actions/repeat.h"
#include "engine/actions/sequence.h"
#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

using namespace engine;

namespace {

constexpr int NODE_COUNT = 10000;

Director* freshDirector() {
  Director::destroyInstance();
  Director* director = Director::getInstance();
  director->setFixedStep(true);
  return director;
}

// One frame of the director (null renderer) with every node running a back-and-forth move.
void BM_FrameWithTenThousandActions(benchmark::State& state) {
  Director* director = freshDirector();
  Scene* scene = Scene::create();
  director->runWithScene(scene);
  director->mainLoop();
  for (int i = 0; i < NODE_COUNT; ++i) {
    Node* node = Node::create();
    node->setPosition(static_cast<float>(i % 100), static_cast<float>(i / 100));
    scene->addChild(node);
    // Different lengths, so loops end in different frames.
    MoveBy* there = MoveBy::create(0.5f + 0.01f * static_cast<float>(i % 50), {30, 10});
    node->runAction(RepeatForever::create(Sequence::create(there, there->reverse())));
  }
  director->mainLoop();
  for (auto _ : state)
    director->mainLoop();
  state.SetItemsProcessed(state.iterations() * NODE_COUNT);
  Director::destroyInstance();
}
BENCHMARK(BM_FrameWithTenThousandActions)->Unit(benchmark::kMillisecond);

// World transforms and bounding boxes of 10,000 leaves four levels deep (10 x 10 x 10 x 10),
// with every transform on the way dirtied each iteration.
void BM_TransformsOfADeepTree(benchmark::State& state) {
  Director* director = freshDirector();
  Scene* scene = Scene::create();
  director->runWithScene(scene);
  director->mainLoop();
  std::vector<Node*> all;
  std::vector<Node*> leaves;
  std::vector<Node*> level = {scene};
  for (int depth = 0; depth < 4; ++depth) {
    std::vector<Node*> next;
    for (Node* parent : level) {
      for (int i = 0; i < 10; ++i) {
        Node* child = Node::create();
        child->setContentSize({20, 10});
        child->setAnchorPoint({0.5f, 0.5f});
        child->setPosition(static_cast<float>(i * 12), static_cast<float>(depth * 5));
        child->setRotation(static_cast<float>(i * 7));
        child->setScale(0.9f);
        parent->addChild(child);
        next.push_back(child);
        all.push_back(child);
      }
    }
    level.swap(next);
  }
  leaves = level;
  director->mainLoop();  // drains the pool; the tree is held by the scene
  float turn = 0;
  for (auto _ : state) {
    turn += 0.5f;
    for (Node* node : all)
      node->setRotation(turn);
    float sum = 0;
    for (Node* leaf : leaves) {
      const Mat4 world = leaf->getNodeToWorldTransform();
      const Rect box = leaf->getBoundingBox();
      sum += world[3][0] + box.size.width;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(leaves.size()));
  Director::destroyInstance();
}
BENCHMARK(BM_TransformsOfADeepTree)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
