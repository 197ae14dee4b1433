/*
 * Parses a JSON-lines file record by record; readTrace then filters what readJsonLines returns by
 * its "kind" field.
 */
#include "support/json_lines.h"

#include <gtest/gtest.h>

#include <fstream>

namespace testing_support {

std::vector<nlohmann::json> readJsonLines(const std::string& path) {
  std::vector<nlohmann::json> records;
  std::ifstream in(path);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // With exceptions off, a bad line comes back as a discarded value and reading goes on. An
    // empty line counts as bad too.
    nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
    if (record.is_discarded()) {
      ADD_FAILURE() << path << ":" << number << " is not JSON: " << line;
      continue;
    }
    records.push_back(std::move(record));
  }
  return records;
}

std::vector<nlohmann::json> readTrace(const std::string& path, const std::string& kind) {
  std::vector<nlohmann::json> found;
  for (nlohmann::json& record : readJsonLines(path))
    if (record.is_object() && record.value("kind", "") == kind) found.push_back(std::move(record));
  return found;
}

}  // namespace testing_support
