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

namespace menus_test {

void MenusTest::SetUp() {
  EngineTest::SetUp();
  engine::FileUtils& files = engine::FileUtils::getInstance();
  savedSearchPaths = files.getSearchPaths();
  files.setSearchPaths({dir.path().string(), GLEBNIK_BAKED_ASSETS});
  files.setWritablePath(dir.file("writable"));
  engine::SettingsStore::getInstance().setFilePath(dir.file("settings.json"));
  engine::SettingsStore::getInstance().reset();
  engine::DeviceLanguage::setOverride("en");
  Parameters::resetForTests();
  LocalizableString::resetForTests();
  AudioConstructor::resetForTests();
  engine::SpriteFrameCache::getInstance().removeSpriteFrames();
  engine::TextureCache::getInstance().removeAllTextures();
  ASSERT_TRUE(engine::Trace::getInstance().open(dir.file("trace.jsonl")));
  ASSERT_TRUE(engine::AudioEngine::useBackend(std::make_unique<engine::OfflineAudioBackend>()));
}

void MenusTest::TearDown() {
  engine::AudioEngine::end();
  engine::Trace::getInstance().close();
  EngineTest::TearDown();  // scenes go before the caches and the parameters they use
  engine::SpriteFrameCache::getInstance().removeSpriteFrames();
  engine::TextureCache::getInstance().removeAllTextures();
  AudioConstructor::resetForTests();
  LocalizableString::resetForTests();
  Parameters::resetForTests();
  engine::DeviceLanguage::clearOverride();
  engine::SettingsStore::getInstance().setFilePath("");
  engine::SettingsStore::getInstance().reset();
  engine::FileUtils::getInstance().setWritablePath("");
  engine::FileUtils::getInstance().setSearchPaths(savedSearchPaths);
}

void MenusTest::useScreen(int width, int height) {
  const engine::Size size(static_cast<float>(width), static_cast<float>(height));
  director->setWinSize(size);
  Parameters::getInstance()->setScreenMetrics(computeScreenMetrics(size, size));
}

void MenusTest::withoutBakedAssets() {
  engine::FileUtils::getInstance().setSearchPaths({dir.path().string()});
}

std::vector<nlohmann::json> MenusTest::records(const std::string& kind) const {
  std::vector<nlohmann::json> found;
  std::ifstream in(dir.file("trace.jsonl"));
  std::string line;
  while (std::getline(in, line)) {
    nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
    if (!record.is_discarded() && record.value("kind", "") == kind) found.push_back(record);
  }
  return found;
}

}  // namespace menus_test
