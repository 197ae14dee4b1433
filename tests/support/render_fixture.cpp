/*
 * Draws test scenes into one shared off-screen GL context and checks the pixels. SetUp hands the
 * director a new renderer aimed at that context's framebuffer, frame() runs one main loop and
 * keeps the captured image, and expectMatchesGolden compares the kept image with a stored PNG. A
 * golden check therefore needs a frame() call before it in the same test.
 */
#include "render_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "engine/io/file_utils.h"
#include "engine/render/egl_context.h"

namespace render_testing {

namespace {
engine::EglContext& sharedContext() {
  // Made on the first call and shared by later ones. Without a context there is nothing to return
  // a reference to, so the program aborts after reporting the reason.
  static std::unique_ptr<engine::EglContext> context = [] {
    std::string error;
    auto made = engine::EglContext::create(SIZE, SIZE, &error);
    if (!made) ADD_FAILURE() << "no headless GL context: " << error;
    return made;
  }();
  if (!context) std::abort();
  return *context;
}

// Per channel within a few levels on 99.5 % of the pixels: llvmpipe is deterministic, the slack
// only absorbs rounding differences between Mesa versions.
constexpr int CHANNEL_TOLERANCE = 3;
// On a 128 x 128 frame of 16384 pixels, at least 16303 must match, so up to 81 may differ.
constexpr double REQUIRED_SHARE = 0.995;
}  // namespace

engine::Color4B Pixels::at(int x, int yUp) const {
  // Rows are stored top first: with height 128, yUp 0 reads row 127. Both coordinates must lie
  // inside the image.
  const int row = height - 1 - yUp;
  const uint8_t* p = &rgba[(size_t(row) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

Pixels pixelsOf(engine::Image* image) {
  Pixels pixels;
  // A null image gives an empty Pixels, 0 x 0.
  if (!image) return pixels;
  pixels.rgba = image->toRGBA();
  pixels.width = image->getWidth();
  pixels.height = image->getHeight();
  return pixels;
}

engine::Texture2D* quadrantTexture(int size, engine::Color4B topLeft, engine::Color4B topRight,
                                   engine::Color4B bottomLeft, engine::Color4B bottomRight) {
  std::vector<uint8_t> data(size_t(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Integer halves: for an odd size the extra row and column go to the bottom and right, so
      // size 5 splits into 2 and 3.
      const bool top = y < size / 2, left = x < size / 2;
      const engine::Color4B c =
          top ? (left ? topLeft : topRight) : (left ? bottomLeft : bottomRight);
      uint8_t* p = &data[(size_t(y) * size + x) * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
  }
  engine::Texture2D* texture = engine::Texture2D::createWithData(
      data.data(), data.size(), engine::PixelFormat::RGBA8888, size, size, true);
  texture->setAliasTexParameters();
  return texture;
}

bool near(engine::Color4B a, engine::Color4B b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

std::string describe(engine::Color4B c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
         std::to_string(c.a) + ")";
}

void RenderTest::SetUp() {
  EngineTest::SetUp();
  sharedContext().makeCurrent();
  director->setWinSize({float(SIZE), float(SIZE)});
  renderer = std::make_unique<engine::GLRenderer>();
  renderer->setFramebuffer(sharedContext().getFramebuffer());
  renderer->setFramebufferSize(SIZE, SIZE);
  director->setRenderer(renderer.get());
}

void RenderTest::TearDown() {
  // The renderer goes last because the director was given a plain pointer to it, and the base
  // teardown still runs with that director.
  lastFrame.reset();
  EngineTest::TearDown();
  renderer.reset();
}

Pixels RenderTest::frame() {
  director->mainLoop();
  lastFrame = renderer->captureFramebuffer();
  return pixelsOf(lastFrame.get());
}

void RenderTest::expectMatchesGolden(const std::string& name) {
  ASSERT_TRUE(lastFrame) << "no frame drawn before the golden check";
  expectImageMatchesGolden(lastFrame.get(), name);
}

void expectImageMatchesGolden(engine::Image* image, const std::string& name) {
  ASSERT_NE(image, nullptr);
  const std::string golden = std::string(GLEBNIK_RENDER_GOLDEN_DIR) + "/" + name + ".png";
  if (!std::filesystem::exists(golden)) {
    const char* update = std::getenv("GLEBNIK_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
      ASSERT_TRUE(image->saveToFile(golden, true)) << "cannot write " << golden;
      std::printf("wrote golden %s\n", golden.c_str());
      return;
    }
    FAIL() << "golden image " << golden
           << " is missing; run with GLEBNIK_UPDATE_GOLDEN=1 to create it";
  }
  engine::Image expected;
  ASSERT_TRUE(expected.initWithImageFile(golden));
  // Goldens are stored un-premultiplied; compare like with like.
  const std::string actualPath =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / (name + ".actual.png"))
          .string();
  // Saving and reloading takes the frame through the same file format and loader as the golden.
  ASSERT_TRUE(image->saveToFile(actualPath, true));
  engine::Image actual;
  ASSERT_TRUE(actual.initWithImageFile(std::filesystem::absolute(actualPath).string()));
  ASSERT_EQ(actual.getWidth(), expected.getWidth());
  ASSERT_EQ(actual.getHeight(), expected.getHeight());
  const std::vector<uint8_t> a = actual.toRGBA();
  const std::vector<uint8_t> e = expected.toRGBA();
  size_t matching = 0;
  const size_t count = a.size() / 4;
  for (size_t i = 0; i < count; ++i) {
    // One channel beyond the tolerance makes the whole pixel count as different, alpha included.
    bool same = true;
    for (int c = 0; c < 4; ++c)
      same = same && std::abs(int(a[i * 4 + c]) - int(e[i * 4 + c])) <= CHANNEL_TOLERANCE;
    matching += same;
  }
  const double share = double(matching) / double(count);
  // The file stays only when the check fails. A size mismatch returns earlier, at the asserts
  // above, and so leaves it too.
  if (share >= REQUIRED_SHARE) std::filesystem::remove(actualPath);
  EXPECT_GE(share, REQUIRED_SHARE)
      << name << ": only " << share * 100 << " % of pixels match the golden; see "
      << std::filesystem::absolute(actualPath);
}

}  // namespace render_testing
