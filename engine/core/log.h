// The engine's one way to report: every diagnostic is a single line "area: message" on one
// stream, standard error, where the area names the part that speaks ("audio", "shader",
// "Sequence", the program's name in the host). A message that holds line breaks (a shader
// compiler's log, a library's reason) is folded into one line.
//
// The console channel is for the few lines an application must print on standard output
// exactly as they stand ("Error parsing 3"): no area is added and nothing is folded.
//
// Both are safe to call from any thread: each line is written whole and flushed.
#pragma once

#include <string_view>

namespace engine {

class Log {
 public:
  static void diagnostic(std::string_view area, std::string_view message);
  // The same, with the message formatted as printf does.
  static void diagnosticf(std::string_view area, const char* format, ...)
      __attribute__((format(printf, 2, 3)));
  static void console(std::string_view line);
};

}  // namespace engine
