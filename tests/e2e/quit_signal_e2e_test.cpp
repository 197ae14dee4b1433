// SIGTERM and SIGINT sent to a running headless glebnik end it the way a scripted quit does:
// the session is closed in the analytics log, and the settings, the trace, the frame statistics
// and the offline mix are all there and whole; the status is the shell's for that signal.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/headless_run.h"
#include "support/json_lines.h"
#include "support/temp_dir.h"

namespace {

using testing_support::readFile;

// Waits, in real time, until the trace shows the carousel: the run is well into its frames.
bool waitForCarousel(const testing_support::HeadlessProcess& process) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (readFile(process.traceFile).find(R"("scene":"Sets")") != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

uint32_t le32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// A RIFF file whose sizes add up to the file's own and whose data chunk is all there.
void expectWholeWav(const std::string& bytes) {
  ASSERT_GE(bytes.size(), 44u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
  size_t at = 12;
  while (at + 8 <= bytes.size() && bytes.compare(at, 4, "data") != 0)
    at += 8 + le32(bytes, at + 4);
  ASSERT_LE(at + 8, bytes.size()) << "no data chunk";
  EXPECT_EQ(le32(bytes, at + 4), bytes.size() - at - 8);
  EXPECT_GT(le32(bytes, at + 4), 0u);
}

struct SignalCase {
  int signal;
  const char* name;
  friend void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }
};

class QuitSignalEndToEnd : public testing::TestWithParam<SignalCase> {
 protected:
  testing_support::TempDir dir;
};

TEST_P(QuitSignalEndToEnd, EndsTheRunAsAQuitWithEveryFileWhole) {
  // Nothing in the script ends the run: only the signal does.
  const std::string script = dir.write("script.txt", "until scene Sets 60\nwait 100000\n");
  testing_support::HeadlessProcess process =
      testing_support::startHeadless(GLEBNIK_EXECUTABLE, GLEBNIK_BAKED_ASSETS, dir,
                                     {"--script", script, "--frame-stats", dir.file("frames.csv"),
                                      "--audio-out", dir.file("mix.wav")});
  ASSERT_NE(process.pid, 0);
  const bool reached = waitForCarousel(process);
  if (reached) kill(process.pid, GetParam().signal);
  const testing_support::HeadlessRun run = testing_support::finishHeadless(process, dir, 60);
  ASSERT_TRUE(reached) << run.err;

  EXPECT_EQ(run.exitCode, 128 + GetParam().signal) << run.err;
  EXPECT_NE(run.err.find(std::string("glebnik: quitting on ") + GetParam().name + "\n"),
            std::string::npos)
      << run.err;

  // The trace was closed, not cut: every line parsed (readJsonLines fails on a torn one).
  ASSERT_FALSE(run.trace.empty());

  const std::vector<nlohmann::json> analytics =
      testing_support::readJsonLines(dir.file("writable/analytics.jsonl"));
  ASSERT_FALSE(analytics.empty());
  EXPECT_EQ(analytics.back().value("type", ""), "session_end");

  const nlohmann::json settings =
      nlohmann::json::parse(readFile(dir.file("writable/settings.json")), nullptr, false);
  ASSERT_TRUE(settings.is_object()) << readFile(dir.file("writable/settings.json"));
  EXPECT_EQ(settings.value("LANG", ""), "EN");

  // One row a frame up to the last one, each with every column.
  std::istringstream frames(readFile(dir.file("frames.csv")));
  std::string header;
  ASSERT_TRUE(std::getline(frames, header));
  const auto columns = std::count(header.begin(), header.end(), ',');
  size_t rows = 0;
  for (std::string row; std::getline(frames, row); ++rows)
    EXPECT_EQ(std::count(row.begin(), row.end(), ','), columns) << row;
  EXPECT_GT(rows, 60u);

  expectWholeWav(readFile(dir.file("mix.wav")));

  // Written atomically: no temporary file of a write is left beside the finished ones.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalEndToEnd,
                         testing::Values(SignalCase{SIGTERM, "SIGTERM"},
                                         SignalCase{SIGINT, "SIGINT"}),
                         [](const testing::TestParamInfo<SignalCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
