// What a launch loads: the network, camera and resource-pack libraries are modules loaded by
// the scene that first needs them, so the process that shows the intro never maps them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/headless_run.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

TEST(LaunchLibraries, TheIntroLoadsNoNetworkCameraOrPackLibrary) {
  const testing_support::TempDir dir;
  const testing_support::TempDir logs;
  std::string opened;
  {
    // The dynamic loader names every object it opens, in LOG.<pid>.
    const testing_support::ScopedEnv debug("LD_DEBUG", "files");
    const testing_support::ScopedEnv output("LD_DEBUG_OUTPUT", logs.file("loaded"));
    const testing_support::HeadlessRun run = testing_support::runHeadless(
        GLEBNIK_EXECUTABLE, GLEBNIK_BAKED_ASSETS, dir, {"--frames", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  for (const auto& entry : std::filesystem::directory_iterator(logs.path()))
    opened += testing_support::readFile(entry.path().string());
  ASSERT_NE(opened.find("libGLESv2"), std::string::npos) << "the loader's log lists nothing";
  for (const char* library : {"libcurl", "libgstreamer", "libarchive", "libcrypto",
                              "libglebnik_curl", "libglebnik_webcam", "libglebnik_packs"}) {
    SCOPED_TRACE(library);
    EXPECT_EQ(opened.find(library), std::string::npos);
  }
}

}  // namespace
