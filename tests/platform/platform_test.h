// A fixture for the platform tests: a fresh director, the URL opener recording without
// launching anything, the trace captured to a file of the test's own, and no gate action left
// over from an earlier test.
#pragma once

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/localizable_string.h"
#include "engine/services/trace.h"
#include "engine/services/url_opener.h"
#include "platform/platform_bridge.h"
#include "support/engine_test.h"
#include "support/temp_dir.h"

namespace platform_test {

class PlatformTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    urls.setLaunchEnabled(false);
    urls.clearHistory();
    PlatformBridge::parentControlCallback = nullptr;
    tracePath = dir.file("trace.jsonl");
    engine::Trace::getInstance().open(tracePath);
  }
  void TearDown() override {
    engine::Trace::getInstance().close();
    PlatformBridge::parentControlCallback = nullptr;
    urls.clearHistory();
    urls.setLaunchEnabled(true);
    EngineTest::TearDown();
  }

  // The trace records of one kind, in order.
  std::vector<nlohmann::json> traced(const std::string& kind) const {
    std::vector<nlohmann::json> records;
    std::ifstream in(tracePath);
    for (std::string line; std::getline(in, line);) {
      nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
      if (!record.is_discarded() && record.value("kind", "") == kind) records.push_back(record);
    }
    return records;
  }

  testing_support::TempDir dir;
  std::string tracePath;
  engine::UrlOpener& urls = engine::UrlOpener::getInstance();
};

}  // namespace platform_test
