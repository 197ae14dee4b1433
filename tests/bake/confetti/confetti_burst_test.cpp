// The baked confetti as the final scene shows it: 21 systems from the baked description and
// pictures, one Confeti placed like the scene places it (below the middle of the bottom edge,
// scaled by screen height / 640), played once. On every screen shape the pieces fly up to the
// top, fan out across the width and fall out of sight before any of them ends its life, so no
// piece ever vanishes in view. Drawn offscreen, the frames show many colours at the top and
// nothing left at the end. Set GLEBNIK_CONFETTI_FRAMES=DIR to keep the drawn frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <set>

#include "baked_confetti.h"
#include "engine/core/layer_color.h"
#include "engine/core/ref_ptr.h"
#include "engine/io/file_utils.h"
#include "engine/render/egl_context.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/image.h"
#include "engine/render/texture_cache.h"
#include "modelling/confeti.h"
#include "support/engine_test.h"

namespace {

namespace fs = std::filesystem;
using confetti_test::bakedConfetti;

constexpr const char* kDescription = "Shared/Confetti/Confetti.plist";
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kDrawWidth = 480, kDrawHeight = 270;

engine::EglContext& context() {
  static std::unique_ptr<engine::EglContext> made = [] {
    std::string error;
    auto c = engine::EglContext::create(kDrawWidth, kDrawHeight, &error);
    if (!c) ADD_FAILURE() << "no headless GL context: " << error;
    return c;
  }();
  if (!made) std::abort();
  return *made;
}

class ConfettiBurstTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_FALSE(bakedConfetti().empty());
    context().makeCurrent();
    searchPaths = engine::FileUtils::getInstance().getSearchPaths();
    engine::FileUtils::getInstance().setSearchPaths({bakedConfetti().string() + "/"});
  }
  void TearDown() override {
    engine::TextureCache::getInstance().removeAllTextures();
    EngineTest::TearDown();
    renderer.reset();
    engine::FileUtils::getInstance().setSearchPaths(searchPaths);
  }

  // A white scene of w x h points with the burst placed as the final scene places it, fired.
  Confeti* fire(float w, float h) {
    director->setWinSize({w, h});
    engine::Scene* scene = runScene();
    scene->addChild(engine::LayerColor::create({255, 255, 255, 255}), -10);
    Confeti* confeti = Confeti::init(kDescription, confetti_test::pictureNames());
    EXPECT_EQ(confeti->getSystems().size(), size_t(confetti_test::kPictures));
    confeti->setScale(h / 640.0f);
    confeti->setPosition(w / 2, -0.2f * h);
    scene->addChild(confeti, 25);
    confeti->play();
    return confeti;
  }

  // Frames from play until just before the first piece could reach the end of its life.
  int framesBeforeAnyPieceEnds(const Confeti* confeti) const {
    const engine::ParticleConfig& c = confeti->getSystems()[0]->getConfig();
    return static_cast<int>(std::floor((c.life - c.lifeVariance) / kFrame)) - 1;
  }

  std::unique_ptr<engine::GLRenderer> renderer;
  std::vector<std::string> searchPaths;
};

// What the pieces did on one screen, followed piece by piece: before the first piece dies,
// systems only append, so a piece keeps its index.
struct PieceTrack {
  float highest = -std::numeric_limits<float>::max();
  float xAtHighest = 0;
};

struct ScreenShape {
  const char* name;
  float width, height;
};
void PrintTo(const ScreenShape& shape, std::ostream* out) {
  *out << shape.name << " " << shape.width << "x" << shape.height;
}

class ConfettiOnScreens : public ConfettiBurstTest,
                          public testing::WithParamInterface<ScreenShape> {};

TEST_P(ConfettiOnScreens, PiecesRiseToTheTopSpreadAndFallOutOfSightBeforeTheyEnd) {
  const ScreenShape shape = GetParam();
  const float w = shape.width, h = shape.height;
  Confeti* confeti = fire(w, h);
  const float scale = confeti->getScale();
  const int last = framesBeforeAnyPieceEnds(confeti);
  ASSERT_GT(last, 60);
  std::vector<std::vector<PieceTrack>> tracks(confeti->getSystems().size());
  size_t stillInView = 0, pieces = 0;
  for (int f = 1; f <= last; ++f) {
    frames(1);
    for (size_t s = 0; s < tracks.size(); ++s) {
      const auto& particles = confeti->getSystems()[s]->getParticles();
      ASSERT_GE(particles.size(), tracks[s].size()) << "a piece ended early";
      tracks[s].resize(particles.size());
      for (size_t i = 0; i < particles.size(); ++i) {
        const float x = w / 2 + particles[i].position.x * scale;
        const float y = -0.2f * h + particles[i].position.y * scale;
        if (y > tracks[s][i].highest) tracks[s][i] = {y, x};
        if (f == last) {
          // Half the diagonal: the reach of a turned square piece.
          const float reach = particles[i].size * scale * 0.7072f;
          const bool gone = y + reach < 0 || x + reach < 0 || x - reach > w;
          stillInView += !gone;
          ++pieces;
        }
      }
    }
  }
  EXPECT_GE(pieces, size_t(confetti_test::kPictures) * 10) << "a thin burst";
  EXPECT_EQ(stillInView, 0u) << "pieces would vanish on screen (or are still in the air)";

  size_t nearTop = 0, pastTop = 0;
  std::vector<float> spread;
  for (const auto& system : tracks)
    for (const PieceTrack& t : system) {
      nearTop += t.highest > 0.75f * h;
      pastTop += t.highest > h;
      spread.push_back(t.xAtHighest);
    }
  EXPECT_GE(nearTop, pieces * 7 / 10) << "most pieces should reach the top quarter";
  EXPECT_GE(pastTop, pieces / 4) << "some should rain down from above the top edge";
  std::sort(spread.begin(), spread.end());
  const float left = spread[spread.size() / 10], right = spread[spread.size() * 9 / 10];
  EXPECT_GE(right - left, 0.5f * w) << "the fan is narrow: " << left << " … " << right;
  EXPECT_NEAR((left + right) / 2, w / 2, 0.1f * w) << "the fan leans to one side";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ConfettiOnScreens,
    testing::Values(ScreenShape{"tablet_4_3", 1024, 768}, ScreenShape{"phone_16_9", 1280, 720},
                    ScreenShape{"desktop", 1480, 720}, ScreenShape{"wide_phone", 2340, 1080}),
    [](const testing::TestParamInfo<ScreenShape>& info) { return std::string(info.param.name); });

// Pixels that are clearly a coloured piece rather than the white ground or an edge.
struct Frame {
  engine::RefPtr<engine::Image> image;
  std::vector<uint8_t> rgba;  // rows top first
  int width = 0, height = 0;

  // Saturated pixels in the band of rows [top, bottom) and the 30-degree hue sectors seen.
  size_t coloured(int top, int bottom, int left, int right, std::set<int>* hues = nullptr) const {
    size_t count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        const int high = std::max({p[0], p[1], p[2]}), low = std::min({p[0], p[1], p[2]});
        if (high - low < 80) continue;
        ++count;
        if (!hues) continue;
        const float d = float(high - low);
        float hue = high == p[0]   ? std::fmod((p[1] - p[2]) / d + 6.0f, 6.0f)
                    : high == p[1] ? (p[2] - p[0]) / d + 2.0f
                                   : (p[0] - p[1]) / d + 4.0f;
        hues->insert(static_cast<int>(hue * 60.0f / 30.0f));
      }
    return count;
  }
  bool allWhite() const {
    for (uint8_t v : rgba)
      if (v < 252) return false;
    return true;
  }
};

TEST_F(ConfettiBurstTest, DrawnFramesShowManyColoursAtTheTopAndNothingAtTheEnd) {
  renderer = std::make_unique<engine::GLRenderer>();
  renderer->setFramebuffer(context().getFramebuffer());
  renderer->setFramebufferSize(kDrawWidth, kDrawHeight);
  director->setRenderer(renderer.get());
  Confeti* confeti = fire(kDrawWidth, kDrawHeight);
  const int last = framesBeforeAnyPieceEnds(confeti);
  const char* keep = std::getenv("GLEBNIK_CONFETTI_FRAMES");
  std::vector<int> shots = {30, 90, 150, 210, 300, last};
  std::map<int, Frame> drawn;
  for (int f = 1; f <= last; ++f) {
    director->mainLoop();
    if (std::find(shots.begin(), shots.end(), f) == shots.end()) continue;
    Frame frame;
    frame.image = renderer->captureFramebuffer();
    ASSERT_TRUE(frame.image);
    frame.rgba = frame.image->toRGBA();
    frame.width = frame.image->getWidth();
    frame.height = frame.image->getHeight();
    if (keep) {
      fs::create_directories(keep);
      frame.image->saveToFile(
          (fs::path(keep) / ("confetti_frame_" + std::to_string(f) + ".png")).string(), false);
    }
    drawn[f] = std::move(frame);
  }
  const int W = kDrawWidth, H = kDrawHeight;
  // Two and a half seconds in, the pieces hang at the top in many colours.
  const Frame& high = drawn[150];
  std::set<int> hues;
  const size_t top = high.coloured(0, H / 3, 0, W, &hues);
  EXPECT_GT(top, size_t(W * H / 3) / 100) << "hardly any confetti at the top";
  EXPECT_GE(hues.size(), 5u);
  // By three and a half seconds they have covered the left, the middle and the right.
  for (int third = 0; third < 3; ++third) {
    const size_t seen = drawn[150].coloured(0, H, third * W / 3, (third + 1) * W / 3) +
                        drawn[210].coloured(0, H, third * W / 3, (third + 1) * W / 3);
    EXPECT_GT(seen, 50u) << "third " << third << " stays empty";
  }
  // Half a second in, the burst is on its way up: more below the middle than above.
  EXPECT_GT(drawn[30].coloured(H / 2, H, 0, W), drawn[30].coloured(0, H / 2, 0, W));
  EXPECT_TRUE(drawn[last].allWhite()) << "pieces are still on screen when they end";
}

}  // namespace
