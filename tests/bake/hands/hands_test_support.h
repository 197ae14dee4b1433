// Shared by the hands tests: the baked list of demonstrations and their models, built once.
#pragma once

#include <string>
#include <vector>

#include "tools/bake/hands/hands_catalog.h"
#include "tools/bake/hands/hands_model.h"

namespace hands_test {

// assets/hands/hands.txt as the baker reads it.
const std::vector<hands::CatalogEntry>& catalog();
// The model of each catalogue entry, in catalogue order.
const std::vector<hands::HandsModel>& models();
const hands::Demonstration& demonstration(const std::string& name);

}  // namespace hands_test
