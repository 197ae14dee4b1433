// A fixture for the application-frame tests: a fresh director, a settings file and a search
// path of the test's own, a fixed device language, and no Parameters or string table left
// over from an earlier test.
#pragma once

#include <string>
#include <vector>

#include "app/localizable_string.h"
#include "app/parameters.h"
#include "engine/input/event_custom.h"
#include "engine/input/event_dispatcher.h"
#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "engine/services/device_language.h"
#include "support/engine_test.h"
#include "support/temp_dir.h"

namespace app_test {

class AppTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    settings.setFilePath(dir.file("settings.json"));
    settings.reset();
    files.setSearchPaths({dir.path().string()});
    engine::DeviceLanguage::setOverride("en");
    Parameters::resetForTests();
    LocalizableString::resetForTests();
  }
  void TearDown() override {
    LocalizableString::resetForTests();
    Parameters::resetForTests();
    engine::DeviceLanguage::clearOverride();
    files.setSearchPaths(savedSearchPaths);
    settings.setFilePath("");
    settings.reset();
    EngineTest::TearDown();
  }

  // Counts the "language" events from now on in languageEvents.
  void listenForLanguageEvents() {
    director->getEventDispatcher().addCustomEventListener(
        "language", [this](engine::EventCustom*) { ++languageEvents; });
  }

  testing_support::TempDir dir;
  engine::SettingsStore& settings = engine::SettingsStore::getInstance();
  engine::FileUtils& files = engine::FileUtils::getInstance();
  std::vector<std::string> savedSearchPaths = files.getSearchPaths();
  int languageEvents = 0;
};

}  // namespace app_test
