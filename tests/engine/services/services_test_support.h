// Helpers shared by the services tests.
#pragma once

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/json_lines.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace services_test {

using testing_support::ScopedEnv;

using testing_support::readJsonLines;

}  // namespace services_test
