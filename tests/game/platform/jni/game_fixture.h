// A JNI test with a game around it: a fresh director in fixed-step mode (the engine thread is
// the test's main thread), a folder of its own as the only search path and for the settings,
// Parameters in the given language, and a fresh string table.
#pragma once

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/localizable_string.h"
#include "app/parameters.h"
#include "engine/core/director.h"
#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "engine/services/device_language.h"
#include "jvm.h"
#include "platform/platform_bridge.h"

namespace jni_test {

class GameJniTest : public JniTest {
 protected:
  void SetUp() override {
    JniTest::SetUp();
    folder = std::filesystem::temp_directory_path() /
             ("glebnik-jni-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
    engine::Director::destroyInstance();
    director = engine::Director::getInstance();
    director->setFixedStep(true);
    settings.setFilePath((folder / "settings.json").string());
    settings.reset();
    files.setSearchPaths({folder.string()});
    engine::DeviceLanguage::setOverride("en");
    LocalizableString::resetForTests();
    Parameters::resetForTests();
    PlatformBridge::parentControlCallback = nullptr;
  }
  void TearDown() override {
    PlatformBridge::parentControlCallback = nullptr;
    LocalizableString::resetForTests();
    Parameters::resetForTests();
    engine::DeviceLanguage::clearOverride();
    files.setSearchPaths(savedSearchPaths);
    settings.setFilePath("");
    settings.reset();
    engine::Director::destroyInstance();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    JniTest::TearDown();
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i)
      director->mainLoop();
  }
  std::string write(const std::string& relative, const std::string& contents) {
    const std::filesystem::path path = folder / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
    return path.string();
  }

  std::filesystem::path folder;
  engine::Director* director = nullptr;
  engine::SettingsStore& settings = engine::SettingsStore::getInstance();
  engine::FileUtils& files = engine::FileUtils::getInstance();
  std::vector<std::string> savedSearchPaths = files.getSearchPaths();
};

}  // namespace jni_test
