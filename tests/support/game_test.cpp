/*
 * Swaps process-wide state for a test's own and puts it back afterwards. SetUp builds on the fresh
 * director, redirects files and settings into the temporary folder, and only then empties the
 * game's singletons and opens the trace and audio. TearDown first drops what depends on the
 * director, then the director, then the caches and paths.
 */
#include "support/game_test.h"

#include <filesystem>
#include <memory>

#include "app/deployment_settings.h"
#include "app/localizable_string.h"
#include "app/parameters.h"
#include "audio/audio_constructor.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/offline_audio_backend.h"
#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/services/device_language.h"
#include "engine/trace/trace.h"
#include "settings/app_settings.h"

namespace testing_support {

namespace {

void resetGameState() {
  engine::SpriteFrameCache::getInstance().removeSpriteFrames();
  engine::TextureCache::getInstance().removeAllTextures();
  AudioConstructor::resetForTests();
  DeploymentSettings::resetForTests();
  LocalizableString::resetForTests();
  Parameters::resetForTests();
}

}  // namespace

std::vector<std::string> GameTest::assetFolders() const {
  return {dir.file("assets")};
}

void GameTest::SetUp() {
  EngineTest::SetUp();
  engine::FileUtils& files = engine::FileUtils::getInstance();
  // Kept before the paths are replaced, as TearDown restores them from this copy.
  savedSearchPaths = files.getSearchPaths();
  std::filesystem::create_directories(dir.path() / "assets");
  // The call is virtual and made from SetUp, not a constructor, so a derived fixture's folders are
  // used.
  files.setSearchPaths(assetFolders());
  files.setWritablePath(dir.file("writable"));
  engine::SettingsStore::getInstance().setFilePath(dir.file("settings.json"));
  engine::SettingsStore::getInstance().reset();
  engine::DeviceLanguage::setOverride("en");
  resetGameState();
  tracePath = dir.file("trace.jsonl");
  // A failed assertion here skips the test's body, but TearDown still runs.
  ASSERT_TRUE(engine::Trace::getInstance().open(tracePath));
  ASSERT_TRUE(engine::AudioEngine::useBackend(std::make_unique<engine::OfflineAudioBackend>()));
}

void GameTest::TearDown() {
  // The kept settings panel listens on this director's dispatcher: it goes first.
  AppSettings::destroyInstance();
  engine::AudioEngine::end();
  engine::Trace::getInstance().close();
  EngineTest::TearDown();
  resetGameState();
  engine::DeviceLanguage::clearOverride();
  engine::SettingsStore::getInstance().setFilePath("");
  engine::SettingsStore::getInstance().reset();
  engine::FileUtils::getInstance().setWritablePath("");
  engine::FileUtils::getInstance().setSearchPaths(savedSearchPaths);
}

}  // namespace testing_support
