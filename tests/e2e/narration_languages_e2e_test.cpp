// The narration a child hears in a language other than English and Portuguese (where it was
// missing before): in the real game started with --lang, the colours screen and the first step
// of a lesson speak from that language's folder, every file starts and plays to its end.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "flow_trace.h"
#include "support/headless_run.h"
#include "support/temp_dir.h"

namespace {

using flow_trace::isNarration;
using flow_trace::ofKind;
using flow_trace::Records;
using nlohmann::json;

class NarratedLanguage : public ::testing::TestWithParam<std::string> {};

TEST_P(NarratedLanguage, TheColoursAndTheFirstStepSpeakFromItsFolder) {
  const std::string language = GetParam();
  testing_support::TempDir dir;
  const testing_support::HeadlessRun run = testing_support::runHeadless(
      GLEBNIK_EXECUTABLE, GLEBNIK_BAKED_ASSETS, dir,
      {"--lang", language, "--script", std::string(GLEBNIK_E2E_SCRIPTS) + "/narrated_start.txt"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> played, finished;
  for (const json& r : ofKind(run.trace, "audio")) {
    if (!isNarration(r)) continue;
    if (r["op"] == "play") {
      EXPECT_NE(r.value("id", -1), -1) << r.value("path", "") << " did not start";
      played.push_back(r.value("path", ""));
    }
    if (r["op"] == "finish") finished.push_back(r.value("path", ""));
  }
  const std::vector<std::string> expected = {
      language + "/Bunny_start.mp3", language + "/Bunny_clays.mp3", language + "/Bunny_s01.mp3"};
  EXPECT_EQ(played, expected);
  EXPECT_EQ(finished, expected) << "each phrase plays to its end";
}

// Latin, Cyrillic and Hangul scripts, each spoken by its own espeak-ng voice.
INSTANTIATE_TEST_SUITE_P(Languages, NarratedLanguage, ::testing::Values("DE", "SE", "RU", "KR"));

}  // namespace
