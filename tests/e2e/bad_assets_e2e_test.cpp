// Damaged baked files, one at a time: the real game (or the finale harness, for the confetti only
// the finale reads) runs headless through the flow that reads the file. The file's diagnostic
// line must be printed, the run must reach the end of its script and exit 0, and no signal may
// end it. The damage is made in an overlay folder (symbolic links to the baked tree, real folders
// only along the damaged file's path), so no case copies the 300 MB tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/headless_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

enum class Damage {
  Truncated,  // the first third, then a NUL and stray bytes: a file cut off while written
  Garbage,    // bytes that are no format at all
};

struct BadAsset {
  const char* kind;
  const char* file;  // relative to the baked tree; "settings.json" lives in the writable folder
  Damage damage;
  const char* program;  // GLEBNIK_EXECUTABLE or GLEBNIK_FINALE_HARNESS
  std::vector<std::string> args;
  double seconds;          // how long the script runs before its last screenshot
  const char* diagnostic;  // a piece of the one line that names the problem
};

std::ostream& operator<<(std::ostream& out, const BadAsset& asset) {
  return out << asset.kind;
}

const std::vector<std::string> kOpenBunny = {"--open", "Bunny"};

const BadAsset kBadAssets[] = {
    {"string_table",
     "Localizable.xml",
     Damage::Truncated,
     GLEBNIK_EXECUTABLE,
     {},
     4,
     "Localizable.xml is not a complete string table"},
    {"atlas_list", "Textures.xml", Damage::Truncated, GLEBNIK_EXECUTABLE, kOpenBunny, 3,
     "Textures.xml is not well-formed"},
    {"atlas_plist", "Bunny/Half/Bunny0.plist", Damage::Truncated, GLEBNIK_EXECUTABLE, kOpenBunny, 3,
     "cannot read the property list Bunny/Half/Bunny0.plist"},
    {"atlas_image", "Bunny/Half/Bunny0.png", Damage::Truncated, GLEBNIK_EXECUTABLE, kOpenBunny, 3,
     "texture Bunny/Half/Bunny0.png cannot be loaded"},
    {"lesson_script", "Bunny/Bunny.xml", Damage::Truncated, GLEBNIK_EXECUTABLE, kOpenBunny, 3,
     "Error parsing 3"},
    {"description_360", "Bunny/360.xml", Damage::Truncated, GLEBNIK_EXECUTABLE, kOpenBunny, 3,
     "Error parsing 1"},
    {"finale_description", "Bunny/Finish.xml", Damage::Truncated, GLEBNIK_EXECUTABLE, kOpenBunny, 3,
     "Error parsing 2"},
    {"colours_description", "Bunny/Start.xml", Damage::Truncated, GLEBNIK_EXECUTABLE, kOpenBunny, 3,
     "Error parsing 5"},
    {"set_list", "Sets.xml", Damage::Truncated, GLEBNIK_EXECUTABLE, {}, 4, "Error parsing 4"},
    {"particle_description",
     "Shared/Confetti/Confetti.plist",
     Damage::Truncated,
     GLEBNIK_FINALE_HARNESS,
     {"--character", "Bunny", "--view", "finale"},
     3,
     "Shared/Confetti/Confetti.plist is not a particle description"},
    {"shader",
     "Shared/Shaders/Shader_Default.vsh",
     Damage::Truncated,
     GLEBNIK_EXECUTABLE,
     {},
     4,
     "Shared/Shaders/Shader_Default.vsh+Shared/Shaders/Shader_LinearGradient.fsh: vertex shader "
     "does not compile"},
    {"font",
     "Shared/Fonts/LondrinaSolidC-Regular.ttf",
     Damage::Truncated,
     GLEBNIK_EXECUTABLE,
     {},
     4,
     "\"Shared/Fonts/LondrinaSolidC-Regular.ttf\" is not a font FreeType can read"},
    // The first hands appear a few seconds into the lesson, when the first ball is rolled.
    {"model", "Shared/GUI/Hands/hands_BALL.c3b", Damage::Garbage, GLEBNIK_EXECUTABLE, kOpenBunny,
     20, "cannot load Shared/GUI/Hands/hands_BALL.c3b"},
    {"sound",
     "SOUND_DESIGN/tobrik_audio.mp3",
     Damage::Garbage,
     GLEBNIK_EXECUTABLE,
     {},
     4,
     "cannot play 'SOUND_DESIGN/tobrik_audio.mp3'"},
    {"settings",
     "settings.json",
     Damage::Truncated,
     GLEBNIK_EXECUTABLE,
     {},
     4,
     "settings.json is corrupt; starting from defaults"},
    {"deployment_settings",
     "Deployment.xml",
     Damage::Truncated,
     GLEBNIK_EXECUTABLE,
     {},
     4,
     "Deployment.xml is unreadable"},
};

std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeWhole(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string damaged(const std::string& good, Damage damage) {
  if (damage == Damage::Garbage) {
    std::string bytes;
    for (int i = 0; i < 256; ++i)
      bytes.push_back(char((i * 151 + 7) & 0xff));
    return bytes;
  }
  return good.substr(0, good.size() / 3) + std::string("\0\xff<<garbage", 11);
}

// An overlay of `baked` in `overlay` in which `relative` is a real copy that can be damaged:
// every other entry is a link to the baked one.
fs::path makeOverlay(const fs::path& baked, const fs::path& overlay, const fs::path& relative) {
  fs::path from = baked, to = overlay;
  fs::create_directories(to);
  for (auto part = relative.begin(); part != relative.end(); ++part) {
    for (const fs::directory_entry& entry : fs::directory_iterator(from))
      if (entry.path().filename() != *part)
        fs::create_symlink(entry.path(), to / entry.path().filename());
    from /= *part;
    to /= *part;
    if (std::next(part) != relative.end()) fs::create_directory(to);
  }
  fs::copy_file(from, to);
  return to;
}

class BadAssetRun : public ::testing::TestWithParam<BadAsset> {};

TEST_P(BadAssetRun, OneLineSaysSoAndTheGameRunsOn) {
  const BadAsset& asset = GetParam();
  testing_support::TempDir dir;
  std::string assets = GLEBNIK_BAKED_ASSETS;
  fs::path target;
  if (std::string(asset.file) == "settings.json") {
    // The settings file the game wrote on an earlier run, cut off.
    target = dir.write("writable/settings.json",
                       "{\"LANG\": \"EN\", \"SOUND\": true, \"MUSIC\": true, \"PARENT_GATE\": 1}");
  } else {
    target = makeOverlay(GLEBNIK_BAKED_ASSETS, dir.path() / "assets", asset.file);
    assets = (dir.path() / "assets").string();
  }
  writeWhole(target, damaged(readWhole(target), asset.damage));

  dir.write("run.script", "wait " + std::to_string(asset.seconds) + "\nshot end.png\nquit\n");
  std::vector<std::string> args = asset.args;
  args.insert(args.end(), {"--script", dir.file("run.script")});
  const testing_support::HeadlessRun run =
      testing_support::runHeadless(asset.program, assets, dir, args);

  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_LT(run.exitCode, 128) << "a signal ended the run";
  const std::string said = run.out + run.err;
  EXPECT_NE(said.find(asset.diagnostic), std::string::npos) << said.substr(0, 4000);
  // Said once, not once per label, sprite or frame that meets the damaged file.
  size_t times = 0;
  for (size_t at = said.find(asset.diagnostic); at != std::string::npos;
       at = said.find(asset.diagnostic, at + 1))
    ++times;
  EXPECT_LE(times, 1u) << said.substr(0, 4000);
  EXPECT_TRUE(fs::exists(dir.file("shots/end.png"))) << "the script did not reach its end";
}

INSTANTIATE_TEST_SUITE_P(EveryKind, BadAssetRun, ::testing::ValuesIn(kBadAssets),
                         [](const ::testing::TestParamInfo<BadAsset>& info) {
                           return std::string(info.param.kind);
                         });

}  // namespace
