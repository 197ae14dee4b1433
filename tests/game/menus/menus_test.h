// A fixture for the menu scenes: a fresh fixed-step director, a search path of the test's own in
// front of the baked asset tree (the intro atlas, the jingle, the string table, the grey
// backdrop), a settings file, a trace file and the offline audio backend, the language "EN",
// and empty sprite-frame and texture caches.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/engine_test.h"
#include "support/temp_dir.h"

namespace menus_test {

class MenusTest : public testing_support::EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Gives Parameters the launch's metrics of a visible size.
  void useScreen(int width, int height);
  // Searches only the test's own folder: no baked assets.
  void withoutBakedAssets();
  // The trace's records of one kind, in order.
  std::vector<nlohmann::json> records(const std::string& kind) const;

  testing_support::TempDir dir;

 private:
  std::vector<std::string> savedSearchPaths;
};

}  // namespace menus_test
