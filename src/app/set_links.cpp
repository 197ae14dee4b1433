// The companion apps of the other sets come from the deployment settings, so that a release
// changes a data file, not the game.
#include "app/deployment_settings.h"
#include "app/parameters.h"

std::string Parameters::getSetLinkByName(const std::string& setName, bool asAppId) {
  const DeploymentSettings::CompanionApp* app =
      DeploymentSettings::getInstance().findBySet(setName);
  if (!app) return "";
  return asAppId ? app->appId : app->storePage;
}
