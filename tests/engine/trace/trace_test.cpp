/*
 * Checks the trace, a process-wide writer that puts one JSON object on each line, stamped with the
 * time and frame last given to setClock(). The fixture opens a fresh file before each test, and
 * the tests read it back, often while the trace is still open. Closing, reopening and a failed
 * open are covered as well.
 */
#include "engine/trace/trace.h"

#include <gtest/gtest.h>

#include "engine/services/services_test_support.h"
#include "support/temp_dir.h"

using engine::Trace;
using nlohmann::json;
using services_test::readJsonLines;
using testing_support::readFile;
using testing_support::TempDir;

namespace {

class TraceTest : public testing::Test {
 protected:
  // A failed assertion here makes GoogleTest skip the test body, so no test runs against a closed
  // trace.
  void SetUp() override { ASSERT_TRUE(trace.open(path)); }
  void TearDown() override {
    trace.close();
    // The clock belongs to the singleton and would carry over; other tests expect records stamped
    // with time 0.0 and frame 0.
    trace.setClock(0, 0);
  }

  Trace& trace = Trace::getInstance();
  TempDir dir;
  // Must stay declared after dir, since members are initialised in order of declaration and this
  // one uses dir.
  std::string path = dir.file("trace.jsonl");
};

TEST_F(TraceTest, LinesAreJsonWithTimeFrameAndKind) {
  trace.setClock(1.5, 90);
  trace.write("scene", {{"op", "push"}, {"scene", "Clay"}, {"depth", 2}});
  // A stamp holds until the next setClock(), so the two records after this call both carry 2.25
  // and 135.
  trace.setClock(2.25, 135);
  trace.write("language");
  trace.write("event", {{"name", "AUDIO_FINISH"}, {"payload", 3}});
  auto records = readJsonLines(path);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], json({{"t", 1.5},
                              {"frame", 90},
                              {"kind", "scene"},
                              {"op", "push"},
                              {"scene", "Clay"},
                              {"depth", 2}}));
  EXPECT_EQ(records[1], json({{"t", 2.25}, {"frame", 135}, {"kind", "language"}}));
  EXPECT_EQ(records[2]["kind"], "event");
  EXPECT_EQ(records[2]["payload"], 3);
}

TEST_F(TraceTest, EveryRecordIsFlushedAtOnce) {
  // The text compared below has its keys in alphabetical order because the JSON library sorts
  // them, not because of the order of writing.
  trace.write("shot", {{"file", "a.png"}});
  // Still open: the line must already be in the file.
  EXPECT_EQ(readFile(path), R"({"file":"a.png","frame":0,"kind":"shot","t":0.0})"
                            "\n");
  trace.write("shot", {{"file", "b.png"}});
  EXPECT_EQ(readJsonLines(path).size(), 2u);
}

TEST_F(TraceTest, InvalidUtf8InAFieldDoesNotThrow) {
  std::string broken = "bad \xff\xfe bytes \xc3";
  // The broken bytes are used both as a value and as a key, as either can make serialising throw.
  // The record after it shows that the trace still works.
  EXPECT_NO_THROW(trace.write("audio", {{"path", broken}, {broken, 1}}));
  trace.write("after", {});
  auto records = readJsonLines(path);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["kind"], "audio");
  EXPECT_TRUE(records[0]["path"].is_string());
  EXPECT_EQ(records[1]["kind"], "after");
}

TEST_F(TraceTest, NothingIsWrittenWhileClosedAndOpenTruncates) {
  trace.write("first");
  trace.close();
  EXPECT_FALSE(trace.isOpen());
  EXPECT_NO_THROW(trace.write("ignored"));
  EXPECT_EQ(readJsonLines(path).size(), 1u);

  // Opening the same path again empties it, so "second" is the single record left and "first" is
  // gone.
  ASSERT_TRUE(trace.open(path));
  EXPECT_TRUE(trace.isOpen());
  trace.write("second");
  auto records = readJsonLines(path);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["kind"], "second");
}

TEST_F(TraceTest, FieldsThatAreNotAnObjectAreIgnored) {
  trace.write("bridge", {{"op", "openURL"}, {"url", "https://x"}});
  trace.write("odd", json::array({1, 2}));  // not an object: only the stamp is written
  auto records = readJsonLines(path);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["op"], "openURL");
  EXPECT_EQ(records[1], json({{"t", 0.0}, {"frame", 0}, {"kind", "odd"}}));
}

// Uses no fixture, whose SetUp would open a valid file first. The missing folders are not created
// by open(), so it fails and leaves the trace closed.
TEST(TraceOpenTest, AnUnwritablePathFailsWithOneDiagnostic) {
  TempDir dir;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(Trace::getInstance().open(dir.file("no/such/folder/trace.jsonl")));
  std::string output = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
  EXPECT_FALSE(Trace::getInstance().isOpen());
}

}  // namespace
