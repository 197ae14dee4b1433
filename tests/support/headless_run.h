// A program of this build (the game, a test harness) run as a separate process, headless on a
// fixed step, as the end-to-end tests run it.
#pragma once

#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace testing_support {

// What the run left: its exit code (128 + the signal when a signal ended it), its standard
// output and error, and its trace.
struct HeadlessRun {
  int exitCode = -1;
  std::string out;
  std::string err;
  std::vector<nlohmann::json> trace;
};

// Runs `program --headless --fixed-step --assets ASSETS --writable DIR/WRITABLE --trace
// DIR/trace.jsonl --screenshot-dir DIR/shots ARGS...` and waits for it; its output goes to
// DIR/stdout.txt and DIR/stderr.txt. A program that cannot be started fails the test.
HeadlessRun runHeadless(const std::string& program, const std::string& assets, const TempDir& dir,
                        const std::vector<std::string>& args,
                        const std::string& writable = "writable");

// The same run started in the background, for a test that acts on the process while it runs
// (a signal, say). It starts with SIGTERM and SIGINT at their defaults, whatever the test
// inherited. pid is 0 when it could not be started (the test has failed then).
struct HeadlessProcess {
  pid_t pid = 0;
  std::string traceFile;
};
HeadlessProcess startHeadless(const std::string& program, const std::string& assets,
                              const TempDir& dir, const std::vector<std::string>& args,
                              const std::string& writable = "writable");
// Waits (up to `seconds` of real time: a run that will not end is killed with SIGKILL and fails
// the test) and collects what runHeadless returns.
HeadlessRun finishHeadless(HeadlessProcess& process, const TempDir& dir, double seconds = 60);

}  // namespace testing_support
