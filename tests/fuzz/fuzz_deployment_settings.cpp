// Feeds arbitrary bytes to the deployment settings' reader as the text of "Deployment.xml".
// Besides the sanitizers it checks what the game relies on: every address it keeps is one the
// game may open or fetch, every problem is one line, and a store page is kept only when safe.
#include <cstdint>
#include <string>
#include <vector>

#include "app/deployment_settings.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> problems;
  const DeploymentSettings settings =
      DeploymentSettings::parse(std::string(reinterpret_cast<const char*>(data), size), &problems);
  for (const std::string& line : problems)
    check(line.find('\n') == std::string::npos);
  for (const DeploymentSettings::CompanionApp& app : settings.getCompanionApps()) {
    check(!app.setName.empty());
    check(app.storePage.empty() || DeploymentSettings::isAcceptedAddress(app.storePage));
    check(settings.findBySet(app.setName) != nullptr);
  }
  for (const char* key : {"MORE_APPS", "PRIVACY_POLICY", "PACKS_ADDRESS", "SUPPORT_MAIL"}) {
    const std::string address = settings.getAddress(key, "EN");
    check(address.empty() || DeploymentSettings::isAcceptedAddress(address));
  }
  return 0;
}
