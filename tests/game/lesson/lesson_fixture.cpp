#include "game/lesson/lesson_fixture.h"

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/parameters.h"
#include "audio/audio_constructor.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/offline_audio_backend.h"
#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "engine/nodes/sprite3d_model.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/services/device_language.h"
#include "engine/trace/trace.h"
#include "lesson/current_animal_config.h"
#include "support/json_lines.h"
#include "support/skinned_model_fixture.h"
#include "support/wav_bytes.h"

namespace lesson_test {

void LessonTest::SetUp() {
  GameTest::SetUp();
  // A fatal failure in the base SetUp() returns from that function alone, so it has to be checked
  // here before going on.
  if (HasFatalFailure()) return;
  Parameters* p = Parameters::getInstance();
  p->language = "EN";
  p->visibleWidth = kWidth;
  p->visibleHeight = kHeight;
  p->figureAreaWidth = kFigureArea;
  p->layoutScale = kLayoutScale;
  p->textureScale = kTextureScale;
  p->boost = 1.0f;

  atlas = engine::Texture2D::create(1024, 1024);
  addFrame("white.png", 10, 10);
  for (const char* sound :
       {"SOUND_DESIGN/appear.mp3", "SOUND_DESIGN/Part_Fly_small.mp3",
        "SOUND_DESIGN/Part_Fly_middle.mp3", "SOUND_DESIGN/Part_Fly_big.mp3", "Bear/joke.mp3",
        "SOUND_DESIGN/ROLL.mp3", "SOUND_DESIGN/EMPTY.mp3", "EN/hello.mp3", "FR/bonjour.mp3"})
    addSound(sound);
  // A two-bone chain whose "Part" node sits at the tip; its clip lasts 1 s.
  const testing_support::SkinnedChainModel model;
  const std::vector<uint8_t> glb = model.glb();
  const std::string binary(glb.begin(), glb.end());
  writeAsset("Shared/GUI/hands_H1.c3b", binary);
  writeAsset("Shared/GUI/Hands/hands_ROLL.c3b", binary);
  writeAsset("Shared/GUI/Hands/hands_EMPTY.c3t", model.json());
  // Created after the screen sizes above are set, because the figure's position is worked out from
  // them.
  CurrentAnimalConfig::create("Bear", "1e8d8f", {0.5f, 0.5f}, {400, 600}, 0, 0);

  stage = runScene();
  firstFrame = director->getTotalFrames();
}

// The character and the model cache outlive a test object, so they are cleared before the next
// test writes its own files.
void LessonTest::TearDown() {
  CurrentAnimalConfig::destroyInstance();
  engine::purgeModelCache();
  GameTest::TearDown();
}

// All frames are cut from the same corner of one texture; their size and identity matter, not
// their pixels.
void LessonTest::addFrame(const std::string& name, float w, float h) {
  engine::SpriteFrameCache::getInstance().addSpriteFrame(
      engine::SpriteFrame::create(atlas.get(), engine::Rect(0, 0, w, h)), name);
}

// Writes a 0.05 s tone as WAV data whatever the extension says.
void LessonTest::addSound(const std::string& path) {
  writeAsset(path, wav_bytes::wav16(1, 22050, wav_bytes::sine(440, 0.05, 22050)));
}

std::string LessonTest::writeAsset(const std::string& path, const std::string& contents) {
  return dir.write("assets/" + path, contents);
}

void LessonTest::writeScript(const std::string& xml) {
  writeAsset("Bear/Bear.xml", xml);
}

LessonScriptReader::Steps LessonTest::parse(const std::string& xml) {
  return LessonScriptReader::parse(xml, "Bear/Bear.xml");
}

void LessonTest::run(engine::FiniteTimeAction* action) {
  firstFrame = director->getTotalFrames();
  frame = 0;
  stage->runAction(action);
}

void LessonTest::step() {
  ++frame;
  frames(1);
}

// Goes forward only: a frame already reached runs nothing.
void LessonTest::stepTo(int n) {
  while (frame < n)
    step();
}

// The first frame after run() counts as 1. With firstFrame 200, a sound traced at 259 is reported
// as 60. run() does not clear the trace, so sounds from earlier runs stay in the list.
std::vector<Played> LessonTest::played() const {
  std::vector<Played> sounds;
  for (const nlohmann::json& record :
       testing_support::readTrace(dir.file("trace.jsonl"), "audio")) {
    if (record.value("op", "") == "play")
      sounds.push_back({record.value("path", ""),
                        static_cast<int>(record.value("frame", uint64_t{0}) - firstFrame) + 1});
  }
  return sounds;
}

}  // namespace lesson_test
