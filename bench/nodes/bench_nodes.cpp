// Label layout and draw submission for a 200-glyph text, and the 3D hands (a generated skinned
// model of 20 bones) animated frame by frame: pose, skinning and submission. The GL variants
// draw whole frames through the renderer on the headless EGL context.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/actions/animation3d.h"
#include "engine/actions/repeat.h"
#include "engine/core/director.h"
#include "engine/core/ref_ptr.h"
#include "engine/core/scene.h"
#include "engine/nodes/font.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite3d.h"
#include "engine/render/egl_context.h"
#include "engine/render/gl_renderer.h"
#include "support/skinned_model_fixture.h"

namespace {

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Counts what is submitted, so the CPU side is measured without a GPU.
class CountingRenderer : public engine::Renderer {
 public:
  void addQuads(const engine::QuadCommand& c) override { quads += c.quadCount; }
  void addMesh(const engine::MeshCommand& c) override { vertices += c.vertexCount; }
  // The totals add up over every visit a benchmark makes; nothing resets them between iterations.
  size_t quads = 0;
  size_t vertices = 0;
};

// 200 glyphs in Latin and Cyrillic, wrapped into lines; the two differ so every set is a
// fresh layout.
std::string text200(char variant) {
  std::string s;
  const std::string words[] = {"Clay ", "Глина ", "hands ", "руки ", "roll "};
  // The limit counts UTF-8 bytes, where a Cyrillic letter takes two. One round of the five words
  // is 36 bytes and 22 visible glyphs; after 16 rounds s has 576 bytes, and four more words bring
  // it to 607, which ends the loop with 370 visible glyphs, well over the 200 needed.
  for (size_t i = 0; s.size() < 600; ++i)
    s += words[i % 5];
  // The variant letter goes in front because cutTo200Glyphs shortens from the back and so leaves
  // it in place.
  return std::string(1, variant) + s;
}

size_t glyphCount(engine::Label* label) {
  return label->getLayout().quads.size();
}

// Cut to exactly 200 visible glyphs (spaces draw none).
std::string cutTo200Glyphs(engine::Label* label, std::string t) {
  // Each pass drops one byte and lays the whole text out again, so this belongs before a timed
  // loop. The label is left holding the returned text, which callers that ignore the result rely
  // on.
  for (label->setString(t); glyphCount(label) > 200; label->setString(t))
    t.pop_back();
  return t;
}

void BM_LabelLayoutAndSubmit(benchmark::State& state) {
  if (!std::filesystem::exists(kFont)) return state.SkipWithError("fonts-dejavu-core missing");
  engine::RefPtr<engine::Label> label(
      engine::Label::createWithTTF("", kFont, 32, engine::Size(900, 0)));
  // B is cut last, so the label holds B when the loop starts and the first setString, with A, is
  // already a change.
  const std::string texts[2] = {cutTo200Glyphs(label.get(), text200('A')),
                                cutTo200Glyphs(label.get(), text200('B'))};
  CountingRenderer renderer;
  size_t i = 0;
  for (auto _ : state) {
    // The low bit of i gives 0, 1, 0, 1, so no pass sets the text the label already has.
    label->setString(texts[i++ & 1]);
    label->visit(renderer, engine::Mat4(1.0f), false);
  }
  state.counters["glyphs"] = static_cast<double>(glyphCount(label.get()));
  state.counters["lines"] = static_cast<double>(label->getStringNumLines());
}
BENCHMARK(BM_LabelLayoutAndSubmit);

// The text is set once before the loop, so the gap to BM_LabelLayoutAndSubmit is roughly the price
// of setString and the layout it causes.
void BM_LabelSubmitOnly(benchmark::State& state) {
  if (!std::filesystem::exists(kFont)) return state.SkipWithError("fonts-dejavu-core missing");
  engine::RefPtr<engine::Label> label(
      engine::Label::createWithTTF("", kFont, 32, engine::Size(900, 0)));
  cutTo200Glyphs(label.get(), text200('A'));
  CountingRenderer renderer;
  for (auto _ : state)
    label->visit(renderer, engine::Mat4(1.0f), false);
  state.counters["glyphs"] = static_cast<double>(glyphCount(label.get()));
}
BENCHMARK(BM_LabelSubmitOnly);

std::string writeHandsModel() {
  testing_support::SkinnedChainModel m;
  m.bones = 20;
  m.boneLength = 10;
  m.ringsPerBone = 4;
  m.ringSides = 16;
  m.bendDegrees = 8;
  // Both hands benchmarks use this one path: each writes the file afresh and removes it after its
  // loop.
  const std::string path =
      (std::filesystem::temp_directory_path() / "bench_nodes_hands.c3b").string();
  const std::vector<uint8_t> glb = m.glb();
  // The stream is a temporary, closed at the end of this statement, so the data is flushed before
  // a caller opens the file by the returned path.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(glb.data()), static_cast<std::streamsize>(glb.size()));
  return path;
}

void BM_HandsAnimatedCpu(benchmark::State& state) {
  const std::string path = writeHandsModel();
  engine::RefPtr<engine::Sprite3D> hands(engine::Sprite3D::create(path));
  engine::RefPtr<engine::Animation3D> clip(engine::Animation3D::create(path));
  if (!hands || !clip) return state.SkipWithError("model did not load");
  engine::RefPtr<engine::Animate3D> animate(engine::Animate3D::create(clip.get()));
  animate->setSpeed(2);
  // No action manager is involved here: the benchmark itself starts the action, steps it and asks
  // whether it is done.
  animate->startWithTarget(hands.get());
  CountingRenderer renderer;
  for (auto _ : state) {
    // The library chooses the number of iterations, which can outlast the clip. Restarting before
    // the step keeps every pass animating instead of visiting a finished pose.
    if (animate->isDone()) animate->startWithTarget(hands.get());
    animate->step(1.0f / 60.0f);
    hands->visit(renderer, engine::Mat4(1.0f), false);
  }
  state.counters["bones"] = static_cast<double>(hands->getModel()->skins[0].joints.size());
  state.counters["vertices"] =
      static_cast<double>(hands->getModel()->meshes[0].primitives[0].positions.size());
  std::filesystem::remove(path);
}
BENCHMARK(BM_HandsAnimatedCpu);

// A whole frame through the GL renderer (Mesa, headless): the scene holds the node under test.
struct GlFrame {
  std::unique_ptr<engine::EglContext> context;
  std::unique_ptr<engine::GLRenderer> renderer;
  engine::Director* director = nullptr;
  // The context comes first because the renderer makes GL calls that need one. Any earlier
  // director is then destroyed, so nodes and settings of a previous benchmark don't carry over. On
  // false the benchmark is already marked as skipped and the caller just returns.
  bool start(benchmark::State& state) {
    context = engine::EglContext::create(1480, 720);
    if (!context) {
      state.SkipWithError("no headless GL context");
      return false;
    }
    engine::Director::destroyInstance();
    director = engine::Director::getInstance();
    director->setFixedStep(true);
    renderer = std::make_unique<engine::GLRenderer>();
    renderer->setFramebuffer(context->getFramebuffer());
    renderer->setFramebufferSize(1480, 720);
    director->setRenderer(renderer.get());
    director->runWithScene(engine::Scene::create());
    // One frame runs before the callers fetch the running scene and add their node, and it stays
    // outside the timed loop.
    director->mainLoop();
    return true;
  }
  ~GlFrame() {
    // The director goes first because it was given a plain pointer to the renderer. The renderer
    // follows while the context still exists: context is a member, so it is destroyed only after
    // this body. After a failed start the renderer is null and the reset does nothing.
    engine::Director::destroyInstance();
    renderer.reset();
  }
};

void BM_LabelFrameGl(benchmark::State& state) {
  if (!std::filesystem::exists(kFont)) return state.SkipWithError("fonts-dejavu-core missing");
  GlFrame gl;
  if (!gl.start(state)) return;
  engine::Label* label = engine::Label::createWithTTF("", kFont, 32, engine::Size(900, 0));
  cutTo200Glyphs(label, text200('A'));
  label->setPosition(740, 360);
  gl.director->getRunningScene()->addChild(label);
  for (auto _ : state)
    gl.director->mainLoop();
  state.counters["draw_calls"] = gl.renderer->getDrawCalls();
}
BENCHMARK(BM_LabelFrameGl)->Unit(benchmark::kMicrosecond);

void BM_HandsFrameGl(benchmark::State& state) {
  GlFrame gl;
  if (!gl.start(state)) return;
  const std::string path = writeHandsModel();
  engine::Sprite3D* hands = engine::Sprite3D::create(path);
  engine::Animation3D* clip = engine::Animation3D::create(path);
  if (!hands || !clip) return state.SkipWithError("model did not load");
  hands->setPosition(740, 200);
  hands->setScale(2);
  gl.director->getRunningScene()->addChild(hands);
  engine::Animate3D* animate = engine::Animate3D::create(clip);
  animate->setSpeed(2);
  // Repeating forever keeps the hands moving for however many frames are timed; the director's
  // loop steps the action, unlike in BM_HandsAnimatedCpu.
  hands->runAction(engine::RepeatForever::create(animate));
  for (auto _ : state)
    gl.director->mainLoop();
  state.counters["draw_calls"] = gl.renderer->getDrawCalls();
  std::filesystem::remove(path);
}
BENCHMARK(BM_HandsFrameGl)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
