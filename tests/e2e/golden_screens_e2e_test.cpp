// Golden screenshots of every screen at the three screen sizes we lay out for: the real game
// plays each way (tests/e2e/scripts/golden_*.txt, with the size's button places filled in)
// headless on a fixed step, and every shot, shrunk to a quarter of its pixels, is compared with
// tests/e2e/golden/<WxH>/<screen>.png. The loading scene is shot in loading_harness.
//
// Thresholds: a pixel differs when one of its channels is more than 10 of 255 off, and a screen
// matches while at most 0.05 % of its pixels differ. Two runs on one machine give the same bytes;
// the tolerance is for another llvmpipe build rounding edges and gradients a little differently
// (a 2 x 2 average quarters a lone pixel's change). The share is kept small so that one missing
// word still fails: "ENGLISH" under its flag covers 0.14 % of the shrunk 1480 x 720 settings.
//
// A failing screen leaves NAME.actual.png and NAME.diff.png (differing pixels in red) in
// golden-failures/<WxH>/ beside this test in the build, and prints one line naming them.
// tools/regen-goldens rewrites the goldens from the current build (GLEBNIK_REGEN_GOLDENS=1).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "golden_image.h"
#include "support/headless_run.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kShrink = 2;  // each side halved: a quarter of the pixels
constexpr golden::Thresholds kThresholds{10, 0.0005};

struct ScreenSize {
  const char* name;  // WxH, as --size takes it
  // Where the scripts' @NAMEs are on this screen, in points from the bottom left.
  std::map<std::string, std::string> places;
};

// The places come from the scenes' layouts: the middle of the screen (the carousel's own set, the
// row's middle character), START in the white half of the colours scene, the next arrow at the
// bottom right, the figure and a short turn for the 360 view, the final scene's camera button,
// the carousel's gear, the gate's OK key, the Info and Subscribe buttons, the settings screens'
// home button, the panel's Brazilian flag, and the photo card's name line and age plus.
const std::vector<ScreenSize> kSizes = {
    {"1480x720",
     {{"centre", "740 360"},
      {"start", "370 360"},
      {"next", "1436 60"},
      {"figure", "1110 360"},
      {"turned", "1190 360"},
      {"camera", "1391 653"},
      {"settings", "1437 43"},
      {"gate_ok", "1162 187"},
      {"info", "371 287"},
      {"subscribe", "511 419"},
      {"home", "1438 678"},
      {"flag_br", "834 436"},
      {"name", "1048 481"},
      {"age_plus", "1153 415"}}},
    {"2048x1536",
     {{"centre", "1024 768"},
      {"start", "384 768"},
      {"next", "1984 98"},
      {"figure", "1408 768"},
      {"turned", "1578 768"},
      {"camera", "1858 1393"},
      {"settings", "1956 92"},
      {"gate_ok", "1777 464"},
      {"info", "513 670"},
      {"subscribe", "706 854"},
      {"home", "2018 1506"},
      {"flag_br", "1154 963"},
      {"name", "1557 977"},
      {"age_plus", "1738 863"}}},
    {"2340x1080",
     {{"centre", "1170 540"},
      {"start", "585 540"},
      {"next", "2274 90"},
      {"figure", "1755 540"},
      {"turned", "1869 540"},
      {"camera", "2206 979"},
      {"settings", "2275 64"},
      {"gate_ok", "1803 282"},
      {"info", "585 431"},
      {"subscribe", "807 637"},
      {"home", "2298 1038"},
      {"flag_br", "1318 660"},
      {"name", "1657 731"},
      {"age_plus", "1823 627"}}},
};

struct Way {
  const char* name;
  const char* program;
  const char* script;                // in tests/e2e/scripts
  std::vector<std::string> screens;  // the shots it takes, in order
};

// The loading scene is drawn for one frame in the game, before the load it covers and a frame
// before any shot a script can ask for: the harness shows the same scene and keeps it.
const std::vector<Way> kWays = {
    {"lesson",
     GLEBNIK_EXECUTABLE,
     "golden_lesson.txt",
     {"intro", "carousel", "character_row", "colours", "modelling", "view360", "final_confetti",
      "final_settled", "photo_card", "photo_card_filled"}},
    {"settings",
     GLEBNIK_EXECUTABLE,
     "golden_settings.txt",
     {"gate", "gate_wrong", "settings", "info", "subscribe", "character_row_br", "colours_br",
      "modelling_br"}},
    {"loading", GLEBNIK_LOADING_HARNESS, "golden_loading.txt", {"loading"}},
};

struct Case {
  const ScreenSize* size;
  const Way* way;
};

// Names the case in ctest's and gtest's listings instead of its bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.size->name << " " << c.way->name;
}

std::vector<Case> allCases() {
  std::vector<Case> cases;
  for (const ScreenSize& size : kSizes)
    for (const Way& way : kWays)
      cases.push_back({&size, &way});
  return cases;
}

std::string caseName(const testing::TestParamInfo<Case>& info) {
  return std::string(info.param.size->name) + "_" + info.param.way->name;
}

bool regenerating() {
  const char* value = std::getenv("GLEBNIK_REGEN_GOLDENS");
  return value && std::string(value) == "1";
}

// The script with every @NAME replaced by the size's place; an unknown name fails the test.
std::string fillIn(const std::string& text, const ScreenSize& size) {
  static const std::regex placeholder("@([a-z_0-9]+)");
  std::string out;
  auto last = text.cbegin();
  for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it) {
    out.append(last, (*it)[0].first);
    const auto found = size.places.find((*it)[1].str());
    if (found == size.places.end()) {
      ADD_FAILURE() << "no place \"" << (*it)[1].str() << "\" for " << size.name;
      out += "0 0";
    } else {
      out += found->second;
    }
    last = (*it)[0].second;
  }
  out.append(last, text.cend());
  return out;
}

class GoldenScreens : public testing::TestWithParam<Case> {};

TEST_P(GoldenScreens, EveryShotMatchesItsGolden) {
  const ScreenSize& size = *GetParam().size;
  const Way& way = *GetParam().way;
  testing_support::TempDir dir;
  testing_support::ScopedEnv home("HOME", dir.file("home"));
  testing_support::ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  const std::string script = dir.write(
      "script.txt",
      fillIn(testing_support::readFile(std::string(GLEBNIK_E2E_SCRIPTS) + "/" + way.script), size));
  std::vector<std::string> args = {"--size", size.name, "--device-lang", "en", "--script", script};
  if (std::string(way.program) == GLEBNIK_EXECUTABLE) {
    // The photo card's picture: the one the demo hands over as the camera's.
    args.push_back("--camera-image");
    args.push_back(std::string(GLEBNIK_BAKED_ASSETS) + "/Shared/Finish/Bunny.jpg");
  }
  const testing_support::HeadlessRun run =
      testing_support::runHeadless(way.program, GLEBNIK_BAKED_ASSETS, dir, args);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "") << "the way says nothing on standard error";

  const fs::path goldens = fs::path(GLEBNIK_GOLDEN_DIR) / size.name;
  const fs::path failures = fs::path(GLEBNIK_GOLDEN_FAILURES) / size.name;
  std::vector<std::string> failed;  // one line a screen
  for (const std::string& screen : way.screens) {
    const std::string label = std::string(size.name) + "/" + screen;
    golden::Picture shot;
    std::string error;
    ASSERT_TRUE(golden::load(dir.file("shots/" + screen + ".png"), shot, &error))
        << label << ": the shot " << error;
    const golden::Picture small = golden::shrink(shot, kShrink);
    const fs::path goldenPath = goldens / (screen + ".png");
    if (regenerating()) {
      fs::create_directories(goldens);
      ASSERT_TRUE(golden::save(small, goldenPath.string())) << goldenPath;
      std::printf("wrote %s\n", goldenPath.c_str());
      continue;
    }
    golden::Picture expected;
    const bool haveGolden = golden::load(goldenPath.string(), expected, &error);
    const golden::Comparison result =
        haveGolden ? golden::compare(small, expected, kThresholds) : golden::Comparison{};
    const std::string actualPath = (failures / (screen + ".actual.png")).string();
    const std::string diffPath = (failures / (screen + ".diff.png")).string();
    // What an earlier failing run left would only mislead once the screen matches again.
    std::error_code ignored;
    fs::remove(actualPath, ignored);
    fs::remove(diffPath, ignored);
    if (result.matches) continue;
    fs::create_directories(failures);
    EXPECT_TRUE(golden::save(small, actualPath)) << actualPath;
    std::string line = label + ": ";
    if (!haveGolden) {
      line += "the golden " + error;
    } else if (!result.sameSize) {
      line += std::to_string(small.width) + "x" + std::to_string(small.height) +
              " against the golden's " + std::to_string(expected.width) + "x" +
              std::to_string(expected.height);
    } else {
      EXPECT_TRUE(golden::save(result.diff, diffPath)) << diffPath;
      char share[80];
      std::snprintf(share, sizeof share, "%.3f %% of pixels differ (up to %d of 255)",
                    result.share * 100, result.largest);
      line += std::string(share) + "; diff " + diffPath;
    }
    line += "; actual " + actualPath + ", golden " + goldenPath.string();
    failed.push_back(line);
  }
  for (const std::string& line : failed)
    std::printf("%s\n", line.c_str());
  EXPECT_TRUE(failed.empty()) << failed.size() << " of " << way.screens.size()
                              << " screens do not match their goldens (one a line above); "
                              << "tools/regen-goldens rewrites them once a change is meant";
}

INSTANTIATE_TEST_SUITE_P(AllSizes, GoldenScreens, testing::ValuesIn(allCases()), caseName);

// A golden no way shoots (a screen renamed or dropped) would be kept and never compared again.
TEST(GoldenScreensFolder, HoldsExactlyOneGoldenForEveryScreenAtEverySize) {
  std::set<std::string> expected, found;
  for (const ScreenSize& size : kSizes)
    for (const Way& way : kWays)
      for (const std::string& screen : way.screens)
        expected.insert(std::string(size.name) + "/" + screen + ".png");
  for (const fs::directory_entry& entry :
       fs::recursive_directory_iterator(fs::path(GLEBNIK_GOLDEN_DIR)))
    if (entry.is_regular_file())
      found.insert(fs::relative(entry.path(), GLEBNIK_GOLDEN_DIR).generic_string());
  for (const std::string& name : found)
    EXPECT_TRUE(expected.count(name)) << name << " is no screen's golden: remove it";
  for (const std::string& name : expected)
    EXPECT_TRUE(found.count(name)) << name << " is missing: tools/regen-goldens writes it";
}

}  // namespace
