// Progress of a bake: a one-line bar redrawn in place on a terminal, plain lines at most every
// two seconds otherwise (CI logs), and a summary at the end. Thread safe.
#pragma once

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

namespace bake {

class Progress {
 public:
  // `stream` is usually stdout; `quiet` prints nothing but the summary.
  Progress(std::FILE* stream, bool quiet);

  void addTotal(int products);
  // One product finished: built (true) or found up to date (false).
  void finished(const std::string& productId, bool built);
  // A line that must not be overdrawn by the bar (errors, warnings).
  void message(const std::string& line);
  // One line per stage, printed before the summary (even when quiet: the times are the summary's).
  void stageTime(const std::string& stage, int built, int products, double wallSeconds,
                 double cpuSeconds);
  void summary(int errors, double seconds);

  int builtCount() const { return built; }
  int upToDateCount() const { return upToDate; }

 private:
  void draw(const std::string& productId);

  std::mutex mutex;
  std::FILE* out = nullptr;
  bool quiet = false;
  bool terminal = false;
  bool barShown = false;
  int total = 0;
  int built = 0;
  int upToDate = 0;
  std::chrono::steady_clock::time_point lastLine = std::chrono::steady_clock::now();
};

}  // namespace bake
