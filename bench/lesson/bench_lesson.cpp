// How long a lesson takes to read and to turn into records: a 200-step script (50 parts of
// two shaping steps with plain and turning hands, one with the "EMPTY" hands, and a two-part
// joining) is parsed, and every step's record is built once, as a forward walk through the
// lesson builds them. The frames live in a small atlas and the hands in a tiny model written
// at start, so nothing but the lesson engine is measured.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/parameters.h"
#include "engine/core/autorelease_pool.h"
#include "engine/io/file_utils.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/render/texture2d.h"
#include "lesson/lesson_script_reader.h"
#include "lesson/player.h"
#include "support/skinned_model_fixture.h"

namespace {

constexpr size_t kSteps = 200;

std::string img(const std::string& name) {
  return "<img src=\"" + name + "\"/>";
}

std::string lessonScript() {
  const std::string three = img("p0.png") + img("p1.png") + img("p2.png");
  const std::string times =
      "<startAlphaTime>0.2</startAlphaTime><alphaTime>0.5</alphaTime>"
      "<startAlphaTimeForCopy>0.3</startAlphaTimeForCopy>";
  const std::string audio = "<Audio><EN text=\"[roll]\"/><FR text=\"[rouler]\"/></Audio>";
  std::string text = "<Figure>";
  for (size_t part = 0; part < kSteps / 4; ++part) {
    text += "<Part type=\"PART" + std::to_string(part) + "\">";
    text += "<Action autoNext=\"true\" alphaTimeForCopy=\"0.4\"><Conversion>" + three + times +
            "</Conversion>" + audio + "</Action>";
    text +=
        "<Action type=\"roll/30\" handRotate=\"15\" offsetX=\"40\" offsetY=\"-10\">"
        "<Conversion>" +
        three + times + "</Conversion><Conversion>" + img("q0.png") + img("q1.png") +
        img("q2.png") + times + "</Conversion>" + audio + "</Action>";
    text += "<Action type=\"EMPTY\" handMirroring=\"true\"><Conversion>" + three + times +
            "</Conversion></Action>";
    text +=
        "<Disappearance rotate=\"true\"><Component time=\"0.6\" interval=\"0.1\" "
        "pauseAfterFrame=\"2\">" +
        img("f0.png") + img("f1.png") + img("f2.png") +
        "</Component><Component type=\"b+\" time=\"0.6\" interval=\"0.1\" joke=\"true\">" +
        img("f3.png") + img("f4.png") + "</Component>" + audio + "</Disappearance>";
    text += "</Part>";
  }
  return text + "</Figure>";
}

// Metrics, frames and hand models, once for the whole run.
struct Stage {
  Stage() {
    Parameters* p = Parameters::getInstance();
    p->visibleWidth = 1480;
    p->visibleHeight = 720;
    p->figureAreaWidth = 720;
    p->layoutScale = 0.5f;
    p->textureScale = 1.0f;
    p->language = "EN";
    atlas = engine::Texture2D::create(512, 512);
    atlas->retain();
    for (const char* name : {"white.png", "p0.png", "p1.png", "p2.png", "q0.png", "q1.png",
                             "q2.png", "f0.png", "f1.png", "f2.png", "f3.png", "f4.png"})
      engine::SpriteFrameCache::getInstance().addSpriteFrame(
          engine::SpriteFrame::create(atlas, engine::Rect(0, 0, 120, 90)), name);

    std::string pattern =
        (std::filesystem::temp_directory_path() / "glebnik-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    dir = pattern;
    const testing_support::SkinnedChainModel model;
    const std::vector<uint8_t> glb = model.glb();
    write("Shared/GUI/hands_H1.c3b", std::string(glb.begin(), glb.end()));
    write("Shared/GUI/Hands/hands_ROLL.c3b", std::string(glb.begin(), glb.end()));
    write("Shared/GUI/Hands/hands_EMPTY.c3t", model.json());
    engine::FileUtils::getInstance().setSearchPaths({dir.string()});
  }
  ~Stage() {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
  void write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories((dir / relative).parent_path());
    std::ofstream(dir / relative, std::ios::binary) << bytes;
  }

  engine::Texture2D* atlas = nullptr;
  std::filesystem::path dir;
};

Stage& stage() {
  static Stage instance;
  return instance;
}

// Builds every step's record once and lets the pool drop them, as the end of a frame would.
size_t buildEveryRecord(Player& player) {
  size_t records = 0;
  player.currentIndex = -1;
  while (player.canNext())
    records += player.playNext().size();
  engine::AutoreleasePool::getInstance().clear();
  return records;
}

void readLessonScript(benchmark::State& state) {
  stage();
  const std::string text = lessonScript();
  for (auto _ : state) {
    LessonScriptReader::Steps steps = LessonScriptReader::parse(text, "Bench/Bench.xml");
    if (steps.size() != kSteps) state.SkipWithError("the script lost steps");
    benchmark::DoNotOptimize(steps.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(readLessonScript)->Unit(benchmark::kMicrosecond);

void buildEveryStepsRecord(benchmark::State& state) {
  stage();
  Player player(LessonScriptReader::parse(lessonScript(), "Bench/Bench.xml"));
  for (auto _ : state)
    if (buildEveryRecord(player) != kSteps) state.SkipWithError("a step built no record");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSteps));
}
BENCHMARK(buildEveryStepsRecord)->Unit(benchmark::kMillisecond);

void readAndBuildALesson(benchmark::State& state) {
  stage();
  const std::string text = lessonScript();
  for (auto _ : state) {
    Player player(LessonScriptReader::parse(text, "Bench/Bench.xml"));
    if (buildEveryRecord(player) != kSteps) state.SkipWithError("a step built no record");
  }
}
BENCHMARK(readAndBuildALesson)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
