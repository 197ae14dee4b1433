// A fixture for the game's tests: EngineTest's fresh fixed-step director, and around it the
// state every game test needs fresh and puts back afterwards. A folder of the test's own
// (`dir`), searched for assets (its "assets" folder, or the folders the test names), with a
// writable folder and a settings file of its own; the device language "en"; the game's
// singletons (Parameters, LocalizableString, DeploymentSettings, AudioConstructor) and the
// sprite-frame and texture caches empty; the trace written to `tracePath`; the offline audio
// backend. Scenes are destroyed before the caches and singletons they use are reset.
#pragma once

#include <string>
#include <vector>

#include "support/engine_test.h"
#include "support/temp_dir.h"

namespace testing_support {

class GameTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Where assets are searched, first to last. The default is the test's "assets" folder.
  virtual std::vector<std::string> assetFolders() const;

  TempDir dir;
  std::string tracePath;

 private:
  std::vector<std::string> savedSearchPaths;
};

}  // namespace testing_support
