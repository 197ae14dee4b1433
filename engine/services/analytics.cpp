/*
 * Appends session and event records to a JSON-lines log by keeping the log's lines in memory and
 * writing them all out again at each record. The public recording calls all end in record(), which
 * traces the entry, loads the existing file if needed, trims the oldest lines and saves. Changing
 * the path or resetting merely marks the memory copy as not loaded, so the reading happens in the
 * next record(). One mutex guards the path, the lines and the load state.
 */
#include "engine/services/analytics.h"

#include <time.h>

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/io/file_utils.h"
#include "engine/trace/trace.h"

namespace engine {

namespace {

using json = nlohmann::json;

std::string utcTimestamp() {
  auto now = std::chrono::system_clock::now();
  auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // One clock reading gives both parts, so they cannot disagree: 1738324800123 ms splits into
  // 1738324800 s and a remainder of 123, printed as 2025-01-31T12:00:00.123Z.
  time_t seconds = static_cast<time_t>(milliseconds / 1000);
  struct tm parts;
  gmtime_r(&seconds, &parts);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                static_cast<int>(milliseconds % 1000));
  return buffer;
}

}  // namespace

Analytics& Analytics::getInstance() {
  static Analytics instance;
  return instance;
}

// The caller must hold the mutex. It is not recursive, so record() has to use this and not
// getLogPath(), which locks.
std::string Analytics::currentPathLocked() const {
  if (!explicitPath.empty()) return explicitPath;
  return FileUtils::getInstance().getWritablePath() + "analytics.jsonl";
}

std::string Analytics::getLogPath() const {
  std::lock_guard lock(mutex);
  return currentPathLocked();
}

void Analytics::setLogPath(const std::string& path) {
  std::lock_guard lock(mutex);
  explicitPath = path;
  loaded = false;
  lines.clear();
}

void Analytics::reset() {
  std::lock_guard lock(mutex);
  loaded = false;
  lines.clear();
}

void Analytics::startSession() {
  record("session_start", "session_start", {});
}

void Analytics::endSession() {
  record("session_end", "session_end", {});
}

void Analytics::logEvent(const std::string& name,
                         const std::map<std::string, std::string>& params) {
  record("event", name, params);
}

void Analytics::record(const std::string& type, const std::string& name,
                       const std::map<std::string, std::string>& params) {
  json paramsObject = json::object();
  for (const auto& [key, value] : params)
    paramsObject[key] = value;
  json entry = {{"time", utcTimestamp()}, {"type", type}, {"name", name}, {"params", paramsObject}};

  std::lock_guard lock(mutex);  // held for the trace too: trace and log keep the same order
  Trace::getInstance().write("analytics", {{"name", name}, {"params", paramsObject}});
  std::string path = currentPathLocked();
  // Comparing paths as well as the flag catches a default path that moved because the writable
  // directory changed.
  if (!loaded || loadedPath != path) {
    loaded = true;
    loadedPath = path;
    lines.clear();
    FileUtils::getInstance().removeStaleTemporaryFiles(path);
    std::string text;
    if (FileUtils::readWholeFile(path, text)) {
      size_t start = 0;
      while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline still counts: in "a\nb" the second pass takes "b" and sets
        // start to 4, which ends the loop.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Without exceptions a broken or empty line comes back as discarded and is skipped. A good
        // line is kept as its original text, not serialised again.
        json parsed = json::parse(line, nullptr, /*allow_exceptions=*/false);
        if (!parsed.is_discarded() && parsed.is_object()) lines.push_back(std::move(line));
      }
    }
  }
  // Line feeds inside strings are escaped by the dump, so a record stays on one line; invalid
  // UTF-8 is replaced instead of throwing.
  lines.push_back(entry.dump(-1, ' ', false, json::error_handler_t::replace));
  // A loop, since a loaded log may be over the limit by more than one line.
  while (lines.size() > kMaxLines)
    lines.pop_front();

  std::string contents;
  size_t total = 0;
  for (const std::string& line : lines)
    total += line.size() + 1;
  contents.reserve(total);
  for (const std::string& line : lines) {
    contents += line;
    contents += '\n';
  }
  FileUtils::getInstance().writeStringToFile(contents, path);
}

}  // namespace engine
