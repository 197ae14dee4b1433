/*
 * Points asset lookup at the test's own folder and the baked tree, and reads the trace back from
 * that same folder. One screen size goes both to the director and to Parameters, and the tests set
 * it before they build a scene.
 */
#include "menus_test.h"

#include <fstream>
#include <memory>

#include "app/localizable_string.h"
#include "app/parameters.h"
#include "app/screen_metrics.h"
#include "audio/audio_constructor.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/offline_audio_backend.h"
#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/services/device_language.h"
#include "engine/trace/trace.h"
#include "support/json_lines.h"

namespace menus_test {

std::vector<std::string> MenusTest::assetFolders() const {
  return {dir.path().string(), GLEBNIK_BAKED_ASSETS};
}

void MenusTest::useScreen(int width, int height) {
  const engine::Size size(static_cast<float>(width), static_cast<float>(height));
  director->setWinSize(size);
  Parameters::getInstance()->setScreenMetrics(computeScreenMetrics(size, size));
}

// The new list names the test's folder alone, so a test calls this before it creates the scene
// whose assets are to be missing.
void MenusTest::withoutBakedAssets() {
  engine::FileUtils::getInstance().setSearchPaths({dir.path().string()});
}

std::vector<nlohmann::json> MenusTest::records(const std::string& kind) const {
  return testing_support::readTrace(dir.file("trace.jsonl"), kind);
}

}  // namespace menus_test
