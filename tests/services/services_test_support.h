// Helpers shared by the services tests.
#pragma once

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace services_test {

using testing_support::ScopedEnv;

// Every line of a JSON-lines file, parsed (a line that does not parse fails the test).
inline std::vector<nlohmann::json> readJsonLines(const std::string& path) {
  std::vector<nlohmann::json> records;
  std::istringstream lines(testing_support::readFile(path));
  for (std::string line; std::getline(lines, line);)
    records.push_back(nlohmann::json::parse(line));
  return records;
}

}  // namespace services_test
