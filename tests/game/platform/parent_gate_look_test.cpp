// What the gate looks like, drawn offscreen with real GL (Mesa EGL) on a 1480 x 720 screen:
// the pad's keys are where the gate says they are and in their colours, and the scene behind
// it is dimmed. Each frame is also saved beside the test binary (parent_gate_LANG.png) to look
// at.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "app/parameters.h"
#include "app/screen_metrics.h"
#include "engine/core/layer_color.h"
#include "engine/core/scene.h"
#include "engine/render/egl_context.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/image.h"
#include "modelling/text_contrast.h"
#include "platform/desktop/parent_gate.h"
#include "platform/platform_bridge.h"
#include "platform_test.h"

namespace {

constexpr int kWidth = 1480, kHeight = 720;

class GateLook : public platform_test::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    std::string error;
    context = engine::EglContext::create(kWidth, kHeight, &error);
    ASSERT_TRUE(context) << "no headless GL context: " << error;
    context->makeCurrent();
    renderer = std::make_unique<engine::GLRenderer>();
    renderer->setFramebuffer(context->getFramebuffer());
    renderer->setFramebufferSize(kWidth, kHeight);
    director->setRenderer(renderer.get());
    ParentGate::setSeed(7);
  }
  void TearDown() override {
    PlatformTest::TearDown();
    renderer.reset();
    context.reset();
  }
  // Draws a frame and keeps it as NAME.png beside the test binary.
  engine::RefPtr<engine::Image> draw(const std::string& name) {
    director->mainLoop();
    engine::RefPtr<engine::Image> image(renderer->captureFramebuffer());
    const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    if (image) image->saveToFile((folder / (name + ".png")).string(), true);
    return image;
  }
  static engine::Color4B at(engine::Image* image, engine::Vec2 point) {
    const std::vector<uint8_t> rgba = image->toRGBA();
    const int x = static_cast<int>(point.x);
    const int row = image->getHeight() - 1 - static_cast<int>(point.y);
    const uint8_t* p = &rgba[(size_t(row) * image->getWidth() + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  // How white text reads on a key's face.
  static double whiteOn(engine::Color4B face) {
    return text_contrast::ratio({face.r, face.g, face.b}, {255, 255, 255});
  }

  std::unique_ptr<engine::EglContext> context;
  std::unique_ptr<engine::GLRenderer> renderer;
};

TEST_F(GateLook, ThePadIsWhereItSaysAndTheSceneBehindIsDimmed) {
  for (const char* lang : {"EN", "RU", "JP"}) {
    Parameters::getInstance()->setLanguage(lang, false);
    engine::Scene* scene = runScene();
    scene->addChild(engine::LayerColor::create({255, 255, 255, 255}, kWidth, kHeight));
    PlatformBridge::showParentControl([] {});
    ASSERT_NE(ParentGate::getShown(), nullptr);
    ParentGate* gate = ParentGate::getShown();
    engine::RefPtr<engine::Image> image = draw(std::string("parent_gate_") + lang);
    ASSERT_TRUE(image);
    // A key's face, off its digit: teal for the digits, green for OK, and dark enough that
    // their white labels read on them.
    const engine::Vec2 offDigit(-30, -30);
    const engine::Color4B seven = at(image, gate->getKeyLocation(7) + offDigit);
    EXPECT_GT(seven.g, seven.r + 60) << lang;
    EXPECT_GT(seven.b, seven.r + 60) << lang;
    EXPECT_GE(whiteOn(seven), text_contrast::LARGE_TEXT) << lang;
    const engine::Color4B ok = at(image, gate->getKeyLocation(ParentGate::KEY_OK) + offDigit);
    EXPECT_GT(ok.g, ok.r + 60) << lang;
    EXPECT_GT(ok.g, ok.b + 40) << lang;
    EXPECT_GE(whiteOn(ok), text_contrast::LARGE_TEXT) << lang;
    // The white scene behind shows through the ink veil only darkly.
    const engine::Color4B corner = at(image, {4, 4});
    EXPECT_LT(corner.r, 140) << lang;
    gate->cancel();
    frames(2);
  }
}

// On a 4:3 tablet and a small 4:3 screen the whole gate is on the screen too.
TEST_F(GateLook, FitsOtherScreens) {
  for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{2048, 1536}}) {
    std::string error;
    auto screen = engine::EglContext::create(width, height, &error);
    ASSERT_TRUE(screen) << error;
    screen->makeCurrent();
    renderer->setFramebuffer(screen->getFramebuffer());
    renderer->setFramebufferSize(width, height);
    director->setWinSize({float(width), float(height)});
    Parameters::getInstance()->setScreenMetrics(
        computeScreenMetrics({float(width), float(height)}, {float(width), float(height)}));
    runScene();
    PlatformBridge::showParentControl([] {});
    ParentGate* gate = ParentGate::getShown();
    ASSERT_NE(gate, nullptr);
    const std::string name = "parent_gate_" + std::to_string(width) + "x" + std::to_string(height);
    engine::RefPtr<engine::Image> image = draw(name);
    ASSERT_TRUE(image);
    for (int key = 0; key < ParentGate::KEY_COUNT; ++key) {
      const engine::Vec2 at = gate->getKeyLocation(key);
      EXPECT_GT(at.x, 40) << name << " key " << key;
      EXPECT_GT(at.y, 40) << name << " key " << key;
      EXPECT_LT(at.x, width - 40) << name << " key " << key;
      EXPECT_LT(at.y, height - 40) << name << " key " << key;
    }
    const float unit = height / 720.0f;
    const engine::Color4B ok =
        at(image, gate->getKeyLocation(ParentGate::KEY_OK) + engine::Vec2(-25, -25) * unit);
    EXPECT_GT(ok.g, ok.r + 60) << name;
    EXPECT_GE(whiteOn(ok), text_contrast::LARGE_TEXT) << name;
    gate->cancel();
    frames(2);
    context->makeCurrent();
  }
}

}  // namespace
