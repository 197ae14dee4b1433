// Offscreen drawing for rendering tests: one headless EGL context for the whole test program
// (Mesa llvmpipe draws the same pixels every run), a GL renderer on a fresh fixed-step director,
// and golden-image comparison.
//
// Goldens live in tests/render/golden/NAME.png. A missing golden FAILS the test unless the
// environment has GLEBNIK_UPDATE_GOLDEN=1, which writes it from the current frame. A mismatch
// also writes the frame next to the test binary (NAME.actual.png) to look at.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref_ptr.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/image.h"
#include "engine/render/texture2d.h"
#include "support/engine_test.h"

namespace render_testing {

constexpr int SIZE = 128;

// Pixel access on an image with rows top first, addressed like the engine: y up from the bottom.
struct Pixels {
  std::vector<uint8_t> rgba;
  int width = 0;
  int height = 0;
  engine::Color4B at(int x, int yUp) const;
};
Pixels pixelsOf(engine::Image* image);

// A 2x2-quadrant RGBA texture (top-left, top-right, bottom-left, bottom-right colours), each
// quadrant half x half pixels, nearest-neighbour sampled.
engine::Texture2D* quadrantTexture(int size, engine::Color4B topLeft, engine::Color4B topRight,
                                   engine::Color4B bottomLeft, engine::Color4B bottomRight);

// Channels differing by at most `tolerance` count as equal.
bool near(engine::Color4B a, engine::Color4B b, int tolerance = 3);
std::string describe(engine::Color4B c);

class RenderTest : public testing_support::EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs one frame of the running scene and returns what it drew.
  Pixels frame();
  // Compares the last frame with the golden NAME.png.
  void expectMatchesGolden(const std::string& name);

  std::unique_ptr<engine::GLRenderer> renderer;
  engine::RefPtr<engine::Image> lastFrame;
};

// The golden check on any image (render textures read back from files).
void expectImageMatchesGolden(engine::Image* image, const std::string& name);

}  // namespace render_testing
