/*
 * Parses the baked list and builds a model for each entry, both kept in function-local statics, so
 * the first call pays and later ones share. models() walks catalog(), so an index means the same
 * clip in both. A name without a movement throws.
 */
#include "hands_test_support.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace hands_test {

const std::vector<hands::CatalogEntry>& catalog() {
  static const std::vector<hands::CatalogEntry> entries = [] {
    const std::string path = std::string(GLEBNIK_ASSETS_DIR) + "/hands/hands.txt";
    std::ifstream in(path);
    // A file that cannot be opened gives the parser empty text.
    std::stringstream text;
    text << in.rdbuf();
    return hands::parseCatalog(text.str(), path);
  }();
  return entries;
}

const std::vector<hands::HandsModel>& models() {
  static const std::vector<hands::HandsModel> all = [] {
    std::vector<hands::HandsModel> out;
    for (const hands::CatalogEntry& e : catalog())
      out.push_back(hands::buildHandsModel(demonstration(e.name), e.seconds));
    return out;
  }();
  return all;
}

const hands::Demonstration& demonstration(const std::string& name) {
  const hands::Demonstration* d = hands::findDemonstration(name);
  if (!d) throw std::runtime_error("no movement " + name);
  return *d;
}

}  // namespace hands_test
