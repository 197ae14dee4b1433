// A fixture for the platform tests: a fresh fixed-step director on a 1480 x 720 screen, the
// baked asset tree behind a folder of the test's own, a writable folder and settings file of its
// own, the offline audio backend, the language "EN", the URL opener recording without launching
// anything, the trace captured, and no gate action or gate left over from an earlier test.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/services/url_opener.h"
#include "support/game_test.h"

namespace platform_test {

class PlatformTest : public testing_support::GameTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The test's own folder first, then the baked asset tree.
  std::vector<std::string> assetFolders() const override;

  // The trace records of one kind, in order.
  std::vector<nlohmann::json> traced(const std::string& kind) const;

  engine::UrlOpener& urls = engine::UrlOpener::getInstance();
};

}  // namespace platform_test
