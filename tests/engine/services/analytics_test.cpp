/*
 * Checks the analytics client by what it leaves on disk: the tests record sessions and events on
 * the process-wide instance, then parse the JSON lines back from its log or from the trace. The
 * fixture points that instance at a log in a temporary directory, so line counts start from zero
 * for each test. The log is read straight after the last call, without closing anything, so a
 * record has to be on disk when the call returns.
 */
#include "engine/services/analytics.h"

#include <gtest/gtest.h>

#include <regex>

#include "engine/io/file_utils.h"
#include "engine/trace/trace.h"
#include "services_test_support.h"
#include "support/temp_dir.h"

using engine::Analytics;
using engine::FileUtils;
using nlohmann::json;
using services_test::readJsonLines;
using testing_support::readFile;
using testing_support::TempDir;

namespace {

class AnalyticsTest : public testing::Test {
 protected:
  void SetUp() override {
    logPath = dir.file("analytics.jsonl");
    analytics.setLogPath(logPath);
  }
  // Runs before dir is destroyed, so the singletons, which outlive the fixture, keep no path into
  // it.
  void TearDown() override {
    engine::Trace::getInstance().close();
    analytics.setLogPath("");
    FileUtils::getInstance().setWritablePath("");
  }

  Analytics& analytics = Analytics::getInstance();
  TempDir dir;
  std::string logPath;
};

TEST_F(AnalyticsTest, LogLinesHoldSessionsAndEventsWithParams) {
  analytics.startSession();
  analytics.logEvent("OPEN_CHAR", {{"name", "Bunny"}, {"set", "Farm"}});
  analytics.logEvent("SHOW_360");
  analytics.endSession();

  auto lines = readJsonLines(logPath);
  ASSERT_EQ(lines.size(), 4u);
  const std::regex stamp(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
  for (const auto& line : lines) {
    ASSERT_TRUE(line.is_object());
    ASSERT_TRUE(line["time"].is_string());
    EXPECT_TRUE(std::regex_match(line["time"].get<std::string>(), stamp)) << line["time"];
    EXPECT_TRUE(line["params"].is_object());
  }
  EXPECT_EQ(lines[0]["type"], "session_start");
  EXPECT_EQ(lines[0]["name"], "session_start");
  EXPECT_EQ(lines[0]["params"], json::object());
  EXPECT_EQ(lines[1]["type"], "event");
  EXPECT_EQ(lines[1]["name"], "OPEN_CHAR");
  EXPECT_EQ(lines[1]["params"], json({{"name", "Bunny"}, {"set", "Farm"}}));
  EXPECT_EQ(lines[2]["name"], "SHOW_360");
  EXPECT_EQ(lines[2]["params"], json::object());
  EXPECT_EQ(lines[3]["type"], "session_end");
  // Stamps of this fixed width sort as text in order of time. Equal ones pass, because the whole
  // session can fit into one millisecond.
  EXPECT_LE(lines[0]["time"].get<std::string>(), lines[3]["time"].get<std::string>());
  // The atomic rewrites leave no temporary file behind.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"analytics.jsonl"});
}

TEST_F(AnalyticsTest, EveryRecordGoesToTheTrace) {
  std::string tracePath = dir.file("trace.jsonl");
  // The trace drops what is written while it is closed, so it has to be open before the session
  // starts.
  ASSERT_TRUE(engine::Trace::getInstance().open(tracePath));
  analytics.startSession();
  analytics.logEvent("PHOTO_SAVED", {{"character", "Bunny"}});
  analytics.endSession();
  engine::Trace::getInstance().close();

  auto records = readJsonLines(tracePath);
  ASSERT_EQ(records.size(), 3u);
  for (const auto& record : records)
    EXPECT_EQ(record["kind"], "analytics");
  EXPECT_EQ(records[0]["name"], "session_start");
  EXPECT_EQ(records[1]["name"], "PHOTO_SAVED");
  EXPECT_EQ(records[1]["params"], json({{"character", "Bunny"}}));
  EXPECT_EQ(records[2]["name"], "session_end");
  EXPECT_EQ(records[2]["params"], json::object());
}

// With N for kMaxLines, the seed holds N + 5 valid records, old0 to old(N + 4), and the new one
// makes N + 6. Cutting to N drops the six oldest, old0 to old5, so old6 comes first. The broken
// line and the blank one sit just before the last old record; if they counted, the front would be
// a later record.
TEST_F(AnalyticsTest, AnExistingLogIsContinuedAndCappedAtTheLastTenThousandLines) {
  std::string seed;
  const size_t seeded = Analytics::kMaxLines + 5;
  for (size_t i = 0; i < seeded; ++i) {
    seed += json({{"time", "2020-01-01T00:00:00.000Z"},
                  {"type", "event"},
                  {"name", "old" + std::to_string(i)},
                  {"params", json::object()}})
                .dump() +
            "\n";
    if (i == seeded - 2) seed += "{half a line\n\n";  // junk is dropped
  }
  dir.write("analytics.jsonl", seed);
  // The seed is written after SetUp chose the path, so the client has to start afresh for the next
  // record to be added to the file's contents.
  analytics.reset();
  analytics.logEvent("new");

  auto lines = readJsonLines(logPath);
  ASSERT_EQ(lines.size(), Analytics::kMaxLines);
  EXPECT_EQ(lines.front()["name"], "old6");
  EXPECT_EQ(lines[lines.size() - 2]["name"], "old" + std::to_string(seeded - 1));
  EXPECT_EQ(lines.back()["name"], "new");
}

TEST_F(AnalyticsTest, InvalidUtf8InParamsStillWritesParsableLines) {
  // 0xff never occurs in UTF-8, and 0xc3 needs a continuation byte where "(" stands. The JSON
  // library's default dump throws on such bytes. What replaces them is left open here; the name
  // and the value must just come back as strings.
  analytics.logEvent("odd\xff", {{"name", "\xc3("}});
  auto lines = readJsonLines(logPath);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0]["name"].is_string());
  EXPECT_TRUE(lines[0]["params"]["name"].is_string());
}

TEST_F(AnalyticsTest, DefaultLogIsInTheWritableDirectory) {
  FileUtils::getInstance().setWritablePath(dir.file("writable"));
  // An empty path selects the default, which is worked out from the writable path set just before.
  analytics.setLogPath("");
  EXPECT_EQ(analytics.getLogPath(), dir.file("writable") + "/analytics.jsonl");
  analytics.startSession();
  EXPECT_EQ(readJsonLines(dir.file("writable/analytics.jsonl")).size(), 1u);
}

}  // namespace
