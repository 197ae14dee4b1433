// The companion apps of the other sets: platform identifiers and store pages. Deployment
// settings, kept together here so that a release changes one table.
#include <array>

#include "app/parameters.h"

namespace {

struct SetLink {
  const char* setName;
  const char* appId;
  const char* storeLink;
};

constexpr std::array<SetLink, 6> kSetLinks{{
    {"TALVERO", "com.glebnik.talvero",
     "https://play.google.com/store/apps/details?id=com.glebnik.talvero"},
    {"GRUMBEL", "com.glebnik.grumbel",
     "https://play.google.com/store/apps/details?id=com.glebnik.grumbel"},
    {"VELDRAN", "com.glebnik.veldran",
     "https://play.google.com/store/apps/details?id=com.glebnik.veldran"},
    {"PIMLOT", "com.glebnik.pimlot",
     "https://play.google.com/store/apps/details?id=com.glebnik.pimlot"},
    {"QUINTAR", "com.glebnik.quintar",
     "https://play.google.com/store/apps/details?id=com.glebnik.quintar"},
    {"GRUMBEL2", "com.glebnik.grumbel2",
     "https://play.google.com/store/apps/details?id=com.glebnik.grumbel2"},
}};

}  // namespace

std::string Parameters::getSetLinkByName(const std::string& setName, bool asAppId) {
  for (const SetLink& link : kSetLinks) {
    if (setName == link.setName) return asAppId ? link.appId : link.storeLink;
  }
  return "";
}
