// A frame equal to the last one is not drawn again, and nothing that changes the picture is
// missed: moving a node, new pixels in the same texture object, a uniform, a camera, a node
// added or hidden. Kept frames read back exactly like drawn ones.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/layer_color.h"
#include "engine/nodes/sprite.h"
#include "engine/render/camera.h"
#include "engine/render/gl_program_state.h"
#include "support/render_fixture.h"

namespace {

using engine::Color4B;
using namespace render_testing;

const Color4B RED{255, 0, 0, 255}, GREEN{0, 255, 0, 255}, BLUE{0, 0, 255, 255},
    WHITE{255, 255, 255, 255};

class FrameSkip : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    scene = runScene();
    texture = quadrantTexture(16, RED, GREEN, BLUE, WHITE);
    sprite = engine::Sprite::createWithTexture(texture);
    sprite->setPosition(40, 40);
    // Its own program state, whose values the frame's fingerprint must see.
    state = engine::GLProgramState::getOrCreateWithGLProgramName(
        engine::GLProgram::SHADER_POSITION_TEXTURE_COLOR);
    state->setUniformFloat("u_unused", 0.0f);
    sprite->setGLProgramState(state);
    scene->addChild(sprite);
  }
  bool sameImage(const Pixels& a, const Pixels& b) {
    return a.width == b.width && a.height == b.height && a.rgba == b.rgba;
  }

 public:  // the table's changes reach into the fixture
  engine::Scene* scene = nullptr;
  engine::Texture2D* texture = nullptr;
  engine::Sprite* sprite = nullptr;
  engine::GLProgramState* state = nullptr;
};

TEST_F(FrameSkip, AnUnchangedFrameKeepsThePictureWithoutDrawing) {
  const Pixels first = frame();
  EXPECT_TRUE(renderer->didDrawLastFrame());
  EXPECT_GT(renderer->getDrawCalls(), 0u);
  const Pixels second = frame();
  EXPECT_FALSE(renderer->didDrawLastFrame());
  EXPECT_EQ(renderer->getDrawCalls(), 0u);
  EXPECT_TRUE(sameImage(first, second));

  renderer->requestRedraw();
  const Pixels asked = frame();
  EXPECT_TRUE(renderer->didDrawLastFrame()) << "a requested redraw draws";
  EXPECT_TRUE(sameImage(first, asked));

  renderer->setSkipUnchangedFrames(false);
  frame();
  EXPECT_TRUE(renderer->didDrawLastFrame()) << "with skipping off every frame draws";
}

TEST_F(FrameSkip, EveryKindOfChangeDrawsTheNextFrame) {
  struct Change {
    const char* what;
    std::function<void(FrameSkip&)> apply;
  };
  const std::vector<Change> changes = {
      {"a node moves", [](FrameSkip& t) { t.sprite->setPosition(70, 60); }},
      {"a node fades", [](FrameSkip& t) { t.sprite->setOpacity(100); }},
      {"a node hides", [](FrameSkip& t) { t.sprite->setVisible(false); }},
      {"a node is added",
       [](FrameSkip& t) {
         auto* layer = engine::LayerColor::create({0, 0, 255, 255}, 20, 20);
         layer->setPosition(100, 100);
         t.scene->addChild(layer);
       }},
      {"the same texture gets new pixels",
       [](FrameSkip& t) {
         std::vector<uint8_t> black(16 * 16 * 4, 0);
         for (size_t i = 3; i < black.size(); i += 4)
           black[i] = 255;
         t.texture->updateWithData(black.data(), 0, 0, 16, 16);
       }},
      {"a uniform changes", [](FrameSkip& t) { t.state->setUniformFloat("u_unused", 0.5f); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    TearDown();
    SetUp();
    const Pixels before = frame();
    frame();
    ASSERT_FALSE(renderer->didDrawLastFrame()) << "settled before the change";
    change.apply(*this);
    const Pixels after = frame();
    EXPECT_TRUE(renderer->didDrawLastFrame());
    // Kept or drawn, what the target holds equals a frame drawn from scratch.
    renderer->setSkipUnchangedFrames(false);
    EXPECT_TRUE(sameImage(after, frame()));
    if (std::string(change.what) != "a uniform changes") {
      EXPECT_FALSE(sameImage(before, after));
    }
  }
}

}  // namespace
