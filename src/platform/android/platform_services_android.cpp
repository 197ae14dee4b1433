// The phone's device services: each is one call of the Java side through AndroidHelper.
#include "platform/platform_services.h"

#include "platform/android/android_helper.h"

// The Java side's answer comes back unchanged, and appId goes on as given, with no test for null
// here.
bool PlatformServices::canOpenApp(const char* appId) {
  return AndroidHelper::canOpenApp(appId);
}

void PlatformServices::openApp(const char* appId) {
  AndroidHelper::openApp(appId);
}

void PlatformServices::showMoreApps(const std::string& lang) {
  AndroidHelper::showMoreApps(lang);
}

// Pointer and count belong together: count must be the number of bytes readable at bytes, and
// neither is looked at here.
void PlatformServices::savePhotoToGallery(unsigned char* bytes, unsigned long count) {
  AndroidHelper::savePhotoToGallery(bytes, count);
}

void PlatformServices::sharePhoto(const std::string& imagePath, const std::string& text) {
  AndroidHelper::sharePhoto(imagePath, text);
}

void PlatformServices::showParentControl(const std::string& url, const std::string& lang) {
  AndroidHelper::showParentControl(url, lang);
}

void PlatformServices::loadLang(const std::string& code) {
  AndroidHelper::loadLang(code);
}

void PlatformServices::loadChar(const std::string& name) {
  AndroidHelper::loadChar(name);
}

void PlatformServices::dispatchCall(const std::string& command) {
  AndroidHelper::dispatchJniCall(command);
}

// Unlike dispatchCall this hands back the helper's answer. An exception thrown by the helper
// passes on to the caller, as nothing here catches it.
bool PlatformServices::dispatchBoolCall(const std::string& command) {
  return AndroidHelper::dispatchBoolJniCall(command);
}
