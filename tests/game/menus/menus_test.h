// A fixture for the menu scenes: a fresh fixed-step director, a search path of the test's own in
// front of the baked asset tree (the intro atlas, the jingle, the string table, the grey
// backdrop), a settings file, a trace file and the offline audio backend, the language "EN",
// and empty sprite-frame and texture caches.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/game_test.h"

namespace menus_test {

class MenusTest : public testing_support::GameTest {
 protected:
  // The test's own folder first, then the baked asset tree.
  std::vector<std::string> assetFolders() const override;

  // Gives Parameters the launch's metrics of a visible size.
  void useScreen(int width, int height);
  // Searches only the test's own folder: no baked assets.
  void withoutBakedAssets();
  // The trace's records of one kind, in order.
  std::vector<nlohmann::json> records(const std::string& kind) const;
};

}  // namespace menus_test
