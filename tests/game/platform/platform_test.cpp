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
#include "support/json_lines.h"

namespace platform_test {

std::vector<std::string> PlatformTest::assetFolders() const {
  return {dir.path().string(), GLEBNIK_BAKED_ASSETS};
}

void PlatformTest::SetUp() {
  GameTest::SetUp();
  if (HasFatalFailure()) return;
  director->setWinSize({1480, 720});
  Parameters::getInstance()->setScreenMetrics(computeScreenMetrics({1480, 720}, {1480, 720}));
  urls.setLaunchEnabled(false);
  urls.clearHistory();
  PlatformBridge::parentControlCallback = nullptr;
  // The trace starts again here, so that it holds what the test does and not the fixture's own
  // screen-metrics event.
  ASSERT_TRUE(engine::Trace::getInstance().open(tracePath));
}

void PlatformTest::TearDown() {
  GameTest::TearDown();  // scenes (and a gate on them) go before what they use
  PlatformBridge::parentControlCallback = nullptr;
  urls.clearHistory();
  urls.setLaunchEnabled(true);
}

std::vector<nlohmann::json> PlatformTest::traced(const std::string& kind) const {
  return testing_support::readTrace(tracePath, kind);
}

}  // namespace platform_test
