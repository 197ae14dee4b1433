/*
 * Turns each message into one complete line before taking a shared lock and writing it, so lines
 * from different threads do not mix.
 */
#include "engine/core/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace engine {

namespace {
// A local static is built on first use, so logging works even from constructors of other static
// objects.
std::mutex& streamMutex() {
  static std::mutex mutex;
  return mutex;
}

void writeLine(std::FILE* stream, const std::string& line) {
  std::lock_guard lock(streamMutex());
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fflush(stream);
}

// Line breaks and tabs become single spaces; trailing blanks go.
std::string oneLine(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  bool blank = false;
  for (char c : text) {
    if (c == '\n' || c == '\r' || c == '\t') {
      // A run of breaks becomes one space, and none at the start of the text or before an existing
      // space: "a\n\nb" and "a\n b" both give "a b".
      blank = !line.empty();
      continue;
    }
    if (blank && c != ' ') line += ' ';
    blank = false;
    line += c;
  }
  while (!line.empty() && line.back() == ' ')
    line.pop_back();
  return line;
}
}  // namespace

void Log::diagnostic(std::string_view area, std::string_view message) {
  std::string line(area);
  line += ": ";
  line += oneLine(message);
  line += '\n';
  writeLine(stderr, line);
}

void Log::diagnosticf(std::string_view area, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The first vsnprintf only measures and uses up args, so the real formatting needs its own copy.
  va_list again;
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string message(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size > 0) std::vsnprintf(message.data(), message.size() + 1, format, again);
  va_end(again);
  diagnostic(area, message);
}

void Log::console(std::string_view line) {
  std::string whole(line);
  whole += '\n';
  writeLine(stdout, whole);
}

}  // namespace engine
