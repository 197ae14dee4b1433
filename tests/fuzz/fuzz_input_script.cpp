// Feeds arbitrary bytes to the host's --script parser as a script file. Besides the sanitizers
// it checks what the script player relies on: every command comes from a line of the file,
// finger ids are 0 to 9, durations are finite and not negative, an `until` has a positive
// timeout, a shot names no folder, and a refused script leaves no commands and one
// "FILE:LINE: reason" line.
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/host/input_script.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  engine::InputScript script;
  std::string error;
  const bool ok = script.parse(source, "fuzz.txt", &error);
  if (!ok) {
    check(script.getCommands().empty());
    check(error.rfind("fuzz.txt:", 0) == 0 && error.find('\n') == std::string::npos);
    return 0;
  }
  int lines = 1;
  for (char c : source)
    if (c == '\n') ++lines;
  int previousLine = 0;
  using Op = engine::ScriptCommand::Op;
  for (const engine::ScriptCommand& c : script.getCommands()) {
    check(c.line > previousLine && c.line <= lines);
    previousLine = c.line;
    check(c.finger >= 0 && c.finger <= 9);
    check(std::isfinite(c.seconds) && c.seconds >= 0);
    check(std::isfinite(c.from.x) && std::isfinite(c.from.y));
    check(std::isfinite(c.to.x) && std::isfinite(c.to.y));
    if (c.op == Op::UntilScene || c.op == Op::UntilEvent) check(c.seconds > 0);
    if (c.op == Op::Shot) check(c.text.find('/') == std::string::npos);
    if (c.op != Op::UntilEvent) check(!c.hasPayload);
  }
  return 0;
}
