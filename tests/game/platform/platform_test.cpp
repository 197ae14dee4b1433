#include "platform_test.h"

#include <fstream>
#include <memory>

#include "app/deployment_settings.h"
#include "app/localizable_string.h"
#include "app/parameters.h"
#include "app/screen_metrics.h"
#include "audio/audio_constructor.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/offline_audio_backend.h"
#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "engine/services/device_language.h"
#include "engine/trace/trace.h"
#include "platform/platform_bridge.h"

namespace platform_test {

void PlatformTest::SetUp() {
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
  DeploymentSettings::resetForTests();
  AudioConstructor::resetForTests();
  director->setWinSize({1480, 720});
  Parameters::getInstance()->setScreenMetrics(computeScreenMetrics({1480, 720}, {1480, 720}));
  urls.setLaunchEnabled(false);
  urls.clearHistory();
  PlatformBridge::parentControlCallback = nullptr;
  tracePath = dir.file("trace.jsonl");
  ASSERT_TRUE(engine::Trace::getInstance().open(tracePath));
  ASSERT_TRUE(engine::AudioEngine::useBackend(std::make_unique<engine::OfflineAudioBackend>()));
}

void PlatformTest::TearDown() {
  engine::AudioEngine::end();
  engine::Trace::getInstance().close();
  EngineTest::TearDown();  // scenes (and a gate on them) go before what they use
  PlatformBridge::parentControlCallback = nullptr;
  urls.clearHistory();
  urls.setLaunchEnabled(true);
  AudioConstructor::resetForTests();
  DeploymentSettings::resetForTests();
  LocalizableString::resetForTests();
  Parameters::resetForTests();
  engine::DeviceLanguage::clearOverride();
  engine::SettingsStore::getInstance().setFilePath("");
  engine::SettingsStore::getInstance().reset();
  engine::FileUtils::getInstance().setWritablePath("");
  engine::FileUtils::getInstance().setSearchPaths(savedSearchPaths);
}

std::vector<nlohmann::json> PlatformTest::traced(const std::string& kind) const {
  std::vector<nlohmann::json> records;
  std::ifstream in(tracePath);
  for (std::string line; std::getline(in, line);) {
    nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
    if (!record.is_discarded() && record.value("kind", "") == kind) records.push_back(record);
  }
  return records;
}

}  // namespace platform_test
