// The engine's one diagnostic channel: "area: message" lines on standard error, folded to one
// line and written whole even from several threads; the console channel on standard output,
// exactly as given.
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::Log;

struct Captured {
  std::string out;
  std::string err;
};

template <typename F>
Captured capture(F&& write) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  write();
  Captured c;
  c.err = testing::internal::GetCapturedStderr();
  c.out = testing::internal::GetCapturedStdout();
  return c;
}

TEST(Log, ADiagnosticIsOneAreaMessageLineOnStandardError) {
  struct Case {
    const char* area;
    const char* message;
    const char* line;
  };
  const Case cases[] = {
      {"audio", "cannot play 'a.wav': no such file", "audio: cannot play 'a.wav': no such file\n"},
      // A compiler log or a library's reason with line breaks stays one line.
      {"shader", "0:1: error\n0:2: error\n", "shader: 0:1: error 0:2: error\n"},
      {"shader", "a\r\nb\n\n\tc", "shader: a b c\n"},
      {"plist", "", "plist: \n"},
  };
  for (const Case& c : cases) {
    const Captured got = capture([&] { Log::diagnostic(c.area, c.message); });
    EXPECT_EQ(got.err, c.line);
    EXPECT_EQ(got.out, "") << "diagnostics never reach standard output";
  }
}

TEST(Log, AFormattedDiagnosticReadsAsPrintfWouldWriteIt) {
  const std::string path(300, 'p');  // longer than any fixed buffer would hold
  const Captured got = capture([&] {
    Log::diagnosticf("atlas", "%s: frame %s is outside its %gx%g texture", path.c_str(), "f.png",
                     64.0, 32.5);
  });
  EXPECT_EQ(got.err, "atlas: " + path + ": frame f.png is outside its 64x32.5 texture\n");
}

TEST(Log, TheConsoleLineGoesToStandardOutputExactlyAsGiven) {
  const Captured got = capture([] { Log::console("Error parsing 3"); });
  EXPECT_EQ(got.out, "Error parsing 3\n");
  EXPECT_EQ(got.err, "");
}

TEST(Log, LinesFromSeveralThreadsAreNeverInterleaved) {
  constexpr int kThreads = 4, kLines = 200;
  const Captured got = capture([] {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([t] {
        const std::string text(200, static_cast<char>('a' + t));
        for (int i = 0; i < kLines; ++i)
          Log::diagnostic("thread" + std::to_string(t), text);
      });
    for (std::thread& thread : threads)
      thread.join();
  });
  std::istringstream lines(got.err);
  std::set<std::string> distinct;
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count)
    distinct.insert(line);
  EXPECT_EQ(count, kThreads * kLines);
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads)) << "every line is one thread's whole";
}

}  // namespace
