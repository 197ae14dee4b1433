// The desktop's device services. Addresses come from the deployment settings and are opened in
// the browser through the engine's URL opener (never a shell). A computer has no companion
// apps, so canOpenApp is always false and openApp shows the app's store page instead.
#include <sys/stat.h>

#include <string>
#include <string_view>

#include "app/deployment_settings.h"
#include "engine/core/log.h"
#include "engine/services/url_opener.h"
#include "engine/trace/trace.h"
#include "platform/desktop/desktop_camera.h"
#include "platform/desktop/desktop_gallery.h"
#include "platform/desktop/desktop_process.h"
#include "platform/desktop/parent_gate.h"
#include "platform/desktop/resource_packs.h"
#include "platform/platform_bridge.h"
#include "platform/platform_services.h"

namespace {

void traceOutcome(const char* op, const std::string& outcome) {
  engine::Trace::getInstance().write("bridge", {{"op", op}, {"outcome", outcome}});
}

void diagnostic(std::string_view line) {
  engine::Log::diagnostic("platform", line);
}

void openAddress(const char* op, const std::string& url) {
  const bool opened = engine::UrlOpener::getInstance().open(url);
  traceOutcome(op, opened ? "opened" : "refused");
}

// What the phone's side does when its expansion files are mounted: the packs already here are
// put on the search paths, and the game hears that the resources are ready.
void prepareResources() {
  ResourcePacks::getInstance().mountInstalled();
  PlatformBridge::onInitComplete();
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

void PlatformServices::savePhotoToGallery(unsigned char* bytes, unsigned long count) {
  const std::string saved = DesktopGallery::save(bytes, count);
  engine::Trace::getInstance().write(
      "bridge",
      {{"op", "saveToGallery"}, {"outcome", saved.empty() ? "failed" : "saved"}, {"file", saved}});
}

// The desktop has no share sheet: the picture is handed to the desktop's opener (xdg-open),
// from where it can be sent on; the text is recorded with it in the trace.
void PlatformServices::sharePhoto(const std::string& imagePath, const std::string& text) {
  struct stat info {};
  if (imagePath.empty() || ::stat(imagePath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    diagnostic("Nothing to share: the picture " + imagePath + " does not exist");
    traceOutcome("sharePhoto", "missing file");
    return;
  }
  if (!DesktopProcess::hasDisplay() || !DesktopProcess::isInstalled("xdg-open")) {
    engine::Trace::getInstance().write(
        "bridge", {{"op", "sharePhoto"}, {"outcome", "recorded"}, {"text", text}});
    return;
  }
  const bool handed = DesktopProcess::launchDetached({"xdg-open", imagePath});
  engine::Trace::getInstance().write("bridge",
                                     {{"op", "sharePhoto"},
                                      {"outcome", handed ? "handed to xdg-open" : "failed"},
                                      {"text", text}});
}

// The in-game gate; the language it asks in is the string table's current one.
void PlatformServices::showParentControl(const std::string& url, const std::string&) {
  ParentGate::show(url);
}

void PlatformServices::loadLang(const std::string& code) {
  ResourcePacks::getInstance().load("lang", code);
}

void PlatformServices::loadChar(const std::string& name) {
  ResourcePacks::getInstance().load("character", name);
}

void PlatformServices::dispatchCall(const std::string& command) {
  if (command == "openCamera")
    DesktopCamera::open();
  else if (command == "prepareResources")
    prepareResources();
  else
    diagnostic("The platform has no command \"" + command + "\"");
}

bool PlatformServices::dispatchBoolCall(const std::string& command) {
  if (command == "hasCamera") return DesktopCamera::isAvailable();
  diagnostic("The platform has no question \"" + command + "\"");
  return false;
}
