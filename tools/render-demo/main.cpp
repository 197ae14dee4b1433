// render-demo: a small scene of every 2D drawing feature, run through the real host. It is the
// scene the host tests render in a window (under Xvfb) and headless and compare, and a quick
// way to look at the renderer by eye: `render-demo` opens a window, `--headless` does not.
//
// The scene: a colour layer, four sprites of one generated atlas texture (anchored, turned,
// scaled, mirrored), a half-transparent tinted sprite, and a draw node with a thick segment and
// a dot. A touch moves the dot to the finger. After 5 frames it posts the custom event
// "DEMO_READY" with the payload "5".
#include <cmath>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/core/layer_color.h"
#include "engine/core/scene.h"
#include "engine/host/host.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener_touch_one_by_one.h"
#include "engine/input/touch.h"
#include "engine/nodes/draw_node.h"
#include "engine/nodes/sprite.h"
#include "engine/render/texture2d.h"

namespace {

// 32x32: four 16x16 quadrants, red / green over blue / white, so every turn and mirror shows.
engine::Texture2D* makeQuadrantTexture() {
  std::vector<uint8_t> pixels(32 * 32 * 4);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      uint8_t* p = &pixels[(y * 32 + x) * 4];
      const bool top = y < 16, left = x < 16;
      const uint8_t rgb[4][3] = {{230, 40, 40}, {40, 200, 60}, {40, 60, 220}, {250, 250, 250}};
      const int q = top ? (left ? 0 : 1) : (left ? 2 : 3);
      p[0] = rgb[q][0];
      p[1] = rgb[q][1];
      p[2] = rgb[q][2];
      p[3] = 255;
    }
  }
  engine::Texture2D* texture = engine::Texture2D::createWithData(
      pixels.data(), pixels.size(), engine::PixelFormat::RGBA8888, 32, 32, true);
  texture->setAliasTexParameters();
  return texture;
}

class DemoLayer : public engine::LayerColor {
 public:
  static DemoLayer* create() {
    auto* layer = new DemoLayer();
    return engine::autoreleaseIf(layer, layer->init());
  }

  bool init() override {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    if (!initWithColor({30, 34, 48, 255}, win.width, win.height)) return false;
    const float w = win.width, h = win.height;
    engine::Texture2D* texture = makeQuadrantTexture();
    struct Placement {
      float x, y, rotation, scaleX, scaleY;
    };
    const Placement placements[] = {{0.2f, 0.7f, 0, 1, 1},
                                    {0.45f, 0.7f, 30, 1, 1},
                                    {0.72f, 0.7f, 0, 1.5f, 1.5f},
                                    {0.2f, 0.3f, 0, -1, 1}};
    for (const Placement& p : placements) {
      engine::Sprite* sprite = engine::Sprite::createWithTexture(texture);
      sprite->setPosition(w * p.x, h * p.y);
      sprite->setRotation(p.rotation);
      sprite->setScale(p.scaleX, p.scaleY);
      addChild(sprite);
    }
    engine::Sprite* tinted = engine::Sprite::createWithTexture(texture);
    tinted->setPosition(w * 0.45f, h * 0.3f);
    tinted->setColor({255, 200, 0});
    tinted->setOpacity(128);
    addChild(tinted);

    dots = engine::DrawNode::create();
    addChild(dots, 1);
    drawShapes({w * 0.75f, h * 0.3f});

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
      drawShapes(touch->getLocation());
      return true;
    };
    listener->onTouchMoved = [this](engine::Touch* touch, engine::Event*) {
      drawShapes(touch->getLocation());
    };
    engine::Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(
        listener, this);
    scheduleUpdate();
    return true;
  }

  void update(float) override {
    if (++frames == 5)
      engine::Director::getInstance()->getEventDispatcher().dispatchCustomEvent("DEMO_READY", 5);
  }

 private:
  void drawShapes(const engine::Vec2& dot) {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    dots->clear();
    dots->drawSegment({win.width * 0.6f, win.height * 0.1f}, {win.width * 0.9f, win.height * 0.2f},
                      4, {1.0f, 0.6f, 0.1f, 1.0f});
    dots->drawDot(dot, 6, {0.3f, 0.9f, 1.0f, 0.8f});
  }

  engine::DrawNode* dots = nullptr;
  int frames = 0;
};

class DemoApp : public engine::Application {
 public:
  bool applicationDidFinishLaunching() override {
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(DemoLayer::create());
    engine::Director::getInstance()->runWithScene(scene);
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  DemoApp app;
  engine::HostConfig config;
  config.programName = "render-demo";
  config.title = "render-demo";
  config.writableFolder = "render-demo";
  return engine::runHost(argc, argv, app, config);
}
