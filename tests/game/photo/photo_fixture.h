// The photo card tests' fixture: an offscreen GL renderer on a fixed-step director at
// 1480 x 720, the baked assets behind a folder of the test's own, the interface atlases loaded,
// a settings file, a writable folder, HOME (where the gallery saves) and a trace, offline
// audio, the language "EN".
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/render_fixture.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace photo_test {

// A PNG of w x h pixels of one colour, encoded.
std::vector<uint8_t> solidPng(int w, int h, engine::Color4B color);
// A PNG whose header declares w x h pixels and which holds almost no picture data.
std::vector<uint8_t> pngHeaderOnly(uint32_t w, uint32_t h);

class PhotoTest : public render_testing::RenderTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  void useScreen(int width, int height);
  std::vector<nlohmann::json> records(const std::string& kind) const;

  testing_support::TempDir dir;

 private:
  // The desktop gallery is the pictures folder under HOME: saved cards stay in the test's folder.
  testing_support::ScopedEnv home{"HOME", dir.file("home")};
  testing_support::ScopedEnv xdgConfig{"XDG_CONFIG_HOME", std::nullopt};
  std::vector<std::string> savedSearchPaths;
};

}  // namespace photo_test
