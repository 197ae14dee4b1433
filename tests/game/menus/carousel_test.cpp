/*
 * Runs the carousel scene frame by frame under injected input and reads its effects back from the
 * trace. A test that needs its own set list writes it before the scene is created, then starts the
 * scene, sends touches or keys and advances frames. The trace readers pick one kind of record each
 * and keep the recorded order.
 */
#include "carousel_test.h"

#include "app/texture_loader.h"
#include "engine/core/scene.h"
#include "engine/input/key_input.h"
#include "engine/services/url_opener.h"
#include "menus/sets.h"

namespace menus_test {

void CarouselTest::SetUp() {
  MenusTest::SetUp();
  // Addresses the gates let through are recorded, not handed to a browser.
  engine::UrlOpener::getInstance().setLaunchEnabled(false);
  engine::UrlOpener::getInstance().clearHistory();
  loadLaunchSheets();
}

void CarouselTest::TearDown() {
  MenusTest::TearDown();
  engine::UrlOpener::getInstance().clearHistory();
  engine::UrlOpener::getInstance().setLaunchEnabled(true);
}

void CarouselTest::loadLaunchSheets() {
  TextureLoader::loadSheet("Shared/GUI/gui0.plist", "Shared/GUI/gui0.png");
  TextureLoader::loadSheet("Shared/GUI/gui1.plist", "Shared/GUI/gui1.png");
  TextureLoader::loadSheet("usa/PIMLOT/HD/-0.plist", "usa/PIMLOT/HD/-0.png");
  // The clay balls' sheet; launches always choose the SD one.
  TextureLoader::loadSheet("Shared/Textures/Clays/SD/Clays.plist",
                           "Shared/Textures/Clays/SD/Clays.png");
}

Sets* CarouselTest::runCarousel() {
  testing::internal::CaptureStdout();  // the turning frames' names are listed as they are read
  engine::Scene* scene = Sets::createScene();
  testing::internal::GetCapturedStdout();
  director->runWithScene(scene);
  frames(1);
  // The layer is taken to be the scene's first child; a first child of another type also gives
  // null, through the cast.
  if (scene->getChildren().empty()) return nullptr;
  return dynamic_cast<Sets*>(scene->getChildren().front());
}

void CarouselTest::useSetList(const std::string& text) {
  dir.write("Sets.xml", text);
}

// No frame runs between press and release, so a slow tap needs down, frames and up called
// separately.
void CarouselTest::tap(float x, float y, int id) {
  down(x, y, id);
  up(x, y, id);
}

void CarouselTest::backKey() {
  engine::KeyInput::released(engine::EventKeyboard::KeyCode::KEY_BACK);
}

// The mode is checked before each frame, so a mode already reached returns at once with no frame
// run; with limit 2, modes are checked after 0, 1 and 2 frames.
bool CarouselTest::runUntilMode(Sets* sets, int mode, int limit) {
  for (int i = 0; i < limit; ++i) {
    if (sets->mode == mode) return true;
    frames(1);
  }
  return sets->mode == mode;
}

// A record without a name still adds an empty string, so positions match the records.
std::vector<std::string> CarouselTest::analyticsNames() const {
  std::vector<std::string> names;
  for (const nlohmann::json& record : records("analytics"))
    names.push_back(record.value("name", ""));
  return names;
}

std::vector<std::string> CarouselTest::bridgeOps() const {
  std::vector<std::string> ops;
  for (const nlohmann::json& record : records("bridge"))
    ops.push_back(record.value("op", ""));
  return ops;
}

std::vector<std::string> CarouselTest::soundsPlayed() const {
  std::vector<std::string> paths;
  for (const nlohmann::json& record : records("audio"))
    if (record.value("op", "") == "play") paths.push_back(record.value("path", ""));
  return paths;
}

}  // namespace menus_test
