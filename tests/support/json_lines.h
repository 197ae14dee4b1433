// The trace and the other JSON-lines files the engine writes (analytics log), read back for
// assertions: one reader for every test.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace testing_support {

// Every line of the file, parsed, in order. A line that is not JSON fails the test (and is left
// out), so a torn or garbled record never passes unnoticed. A missing file gives no records.
std::vector<nlohmann::json> readJsonLines(const std::string& path);

// The trace records of one "kind", in order.
std::vector<nlohmann::json> readTrace(const std::string& path, const std::string& kind);

}  // namespace testing_support
