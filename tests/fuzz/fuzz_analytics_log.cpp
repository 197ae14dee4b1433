// Feeds arbitrary bytes to the analytics client as the log a previous run left ("analytics.jsonl"),
// then records one event, as the next start does. Besides the sanitizers it checks what reading
// the log back promises: the rewritten log holds exactly the input's lines that are JSON
// objects, in order (the oldest dropped beyond kMaxLines), followed by the new record, and every
// line of it is one JSON object.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/services/analytics.h"

namespace {

using json = nlohmann::json;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

std::string logPath() {
  char pattern[] = "/tmp/fuzz_analytics_log.XXXXXX";
  const char* made = mkdtemp(pattern);
  return std::string(made ? made : "/tmp") + "/analytics.jsonl";
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool isObject(const std::string& line) {
  const json parsed = json::parse(line, nullptr, /*allow_exceptions=*/false);
  return !parsed.is_discarded() && parsed.is_object();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = logPath();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) return 0;
  }
  engine::Analytics& analytics = engine::Analytics::getInstance();
  analytics.setLogPath(path);
  analytics.reset();
  analytics.logEvent("fuzz", {{"input", std::to_string(size)}});

  std::vector<std::string> kept;
  for (const std::string& line : linesOf(bytes))
    if (isObject(line)) kept.push_back(line);
  if (kept.size() > engine::Analytics::kMaxLines - 1)
    kept.erase(kept.begin(), kept.end() - (engine::Analytics::kMaxLines - 1));

  std::ifstream in(path, std::ios::binary);
  const std::string written(std::istreambuf_iterator<char>(in), {});
  check(!written.empty() && written.back() == '\n');
  const std::vector<std::string> lines = linesOf(written);
  check(lines.size() == kept.size() + 1);
  for (size_t i = 0; i < kept.size(); ++i)
    check(lines[i] == kept[i]);
  for (const std::string& line : lines)
    check(isObject(line));
  const json last = json::parse(lines.back());
  check(last.value("name", "") == "fuzz" &&
        last["params"].value("input", "") == std::to_string(size));
  return 0;
}
