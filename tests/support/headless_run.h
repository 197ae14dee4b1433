// A program of this build (the game, a test harness) run as a separate process, headless on a
// fixed step, as the end-to-end tests run it.
#pragma once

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

}  // namespace testing_support
