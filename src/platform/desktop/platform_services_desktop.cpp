// The desktop's device services. Addresses come from the deployment settings and are opened in
// the browser through the engine's URL opener (never a shell). A computer has no companion
// apps, so canOpenApp is always false and openApp shows the app's store page instead.
#include <cstdio>
#include <string>

#include "app/deployment_settings.h"
#include "engine/services/trace.h"
#include "engine/services/url_opener.h"
#include "platform/desktop/parent_gate.h"
#include "platform/platform_bridge.h"
#include "platform/platform_services.h"

namespace {

void traceOutcome(const char* op, const std::string& outcome) {
  engine::Trace::getInstance().write("bridge", {{"op", op}, {"outcome", outcome}});
}

void diagnostic(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void openAddress(const char* op, const std::string& url) {
  const bool opened = engine::UrlOpener::getInstance().open(url);
  traceOutcome(op, opened ? "opened" : "refused");
}

}  // namespace

bool PlatformServices::canOpenApp(const char*) {
  return false;
}

void PlatformServices::openApp(const char* appId) {
  const DeploymentSettings::CompanionApp* app =
      DeploymentSettings::getInstance().findByAppId(appId);
  if (!app || app->storePage.empty()) {
    diagnostic(std::string("No store page is known for the app \"") + appId + "\"");
    traceOutcome("openApp", "unknown app");
    return;
  }
  openAddress("openApp", app->storePage);
}

void PlatformServices::showMoreApps(const std::string& lang) {
  const std::string url = DeploymentSettings::getInstance().getAddress("MORE_APPS", lang);
  if (url.empty()) {
    diagnostic("The deployment settings have no MORE_APPS address");
    traceOutcome("showMoreApps", "no address");
    return;
  }
  openAddress("showMoreApps", url);
}

void PlatformServices::savePhotoToGallery(unsigned char*, unsigned long) {
  diagnostic("Saving to the gallery is not available in this build yet");
  traceOutcome("saveToGallery", "unavailable");
}

void PlatformServices::sharePhoto(const std::string&, const std::string&) {
  diagnostic("Sharing is not available in this build yet");
  traceOutcome("sharePhoto", "unavailable");
}

// The in-game gate; the language it asks in is the string table's current one.
void PlatformServices::showParentControl(const std::string& url, const std::string&) {
  ParentGate::show(url);
}

void PlatformServices::loadLang(const std::string&) {
  diagnostic("Resource packs are not available in this build yet");
  PlatformBridge::onResourcesStatus(1);
}

void PlatformServices::loadChar(const std::string&) {
  diagnostic("Resource packs are not available in this build yet");
  PlatformBridge::onResourcesStatus(1);
}

void PlatformServices::dispatchCall(const std::string& command) {
  if (command == "prepareResources") return;
  diagnostic("The platform has no command \"" + command + "\" in this build");
}

bool PlatformServices::dispatchBoolCall(const std::string& command) {
  if (command != "hasCamera") diagnostic("The platform has no question \"" + command + "\"");
  return false;
}
