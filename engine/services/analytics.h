// The usage-analytics client: sessions and named events with string parameters. Nothing leaves
// the device: records go to a local log and to the trace.
//
// - The log is "analytics.jsonl" in the writable directory (setLogPath overrides it), one JSON
//   object a line:
//     {"time":"2025-01-31T12:00:00.123Z","type":"session_start"|"session_end"|"event",
//      "name":…,"params":{…}}
//   "time" is the wall-clock time in UTC; "name" is the event name, or the type for the two
//   session records; "params" is an object of strings (empty for sessions).
// - Every file the game writes is written atomically, so each record rewrites the whole log with
//   FileUtils' atomic write (records are few). The log keeps the last kMaxLines lines; older
//   ones are dropped. An existing log is read on the first record and continued; lines of it
//   that are not JSON objects are dropped.
// - Each record also goes to the trace as {"kind":"analytics","name":…,"params":{…}}.
// - Thread safe.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace engine {

class Analytics {
 public:
  static Analytics& getInstance();

  void startSession();
  void endSession();
  void logEvent(const std::string& name, const std::map<std::string, std::string>& params = {});

  // "" goes back to the default (writable directory + "analytics.jsonl").
  void setLogPath(const std::string& path);
  std::string getLogPath() const;
  // For tests: forgets the lines in memory; the next record re-reads the log.
  void reset();

  static constexpr size_t kMaxLines = 10000;

 private:
  Analytics() = default;
  void record(const std::string& type, const std::string& name,
              const std::map<std::string, std::string>& params);
  std::string currentPathLocked() const;

  mutable std::mutex mutex;
  std::string explicitPath;
  std::string loadedPath;
  bool loaded = false;
  std::deque<std::string> lines;
};

}  // namespace engine
