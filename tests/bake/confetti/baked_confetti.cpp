/*
 * Bakes the confetti for the tests and shares the result. The first call of bakedConfetti() runs
 * bake() on the real assets; later calls in the same program get the same folder back. Any error
 * becomes a test failure and an empty path, so callers must check for that before loading
 * pictures.
 */
#include "baked_confetti.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/temp_dir.h"
#include "tools/bake/confetti/confetti_stage.h"
#include "tools/bake/core/baker.h"

namespace confetti_test {

namespace fs = std::filesystem;

const fs::path& assetsDir() {
  static const fs::path dir = GLEBNIK_ASSETS_DIR;
  return dir;
}

std::vector<std::string> bake(const fs::path& sources, const fs::path& out) {
  bake::BakeOptions options;
  options.sources = sources;
  options.out = out;
  options.jobs = 4;
  options.quiet = true;
  // Keeps the bake's log out of the test output; it must stay open until runBake returns.
  options.log = std::tmpfile();
  std::vector<std::unique_ptr<bake::Stage>> stages;
  stages.push_back(bake::makeConfettiStage());
  bake::BakeResult result = bake::runBake(options, stages);
  std::fclose(options.log);
  return result.errors;
}

const fs::path& bakedConfetti() {
  // Declared before the path so that it is built first and destroyed last.
  static testing_support::TempDir dir;
  static const fs::path out = [] {
    std::vector<std::string> errors = bake(assetsDir(), dir.path() / "out");
    for (const std::string& e : errors)
      ADD_FAILURE() << e;
    return errors.empty() ? dir.path() / "out" : fs::path();
  }();
  return out;
}

std::vector<std::string> pictureNames() {
  std::vector<std::string> names;
  for (int n = 1; n <= kPictures; ++n)
    names.push_back("Shared/Confetti/Confetti/cnft" + std::to_string(n) + ".png");
  return names;
}

}  // namespace confetti_test
