// PlatformServices: what one platform does for PlatformBridge. Exactly one implementation is
// built into the game (see CMakeLists.txt beside this file): desktop/ on a computer, android/
// on a phone, where each function is one call of the Java side. Called on the engine thread
// only, through PlatformBridge, which has already added the language code where one is asked
// for. Results come back through PlatformBridge's on… functions.
#pragma once

#include <string>

class PlatformServices {
 public:
  static bool canOpenApp(const char* appId);
  static void openApp(const char* appId);
  static void showMoreApps(const std::string& lang);
  static void savePhotoToGallery(unsigned char* bytes, unsigned long count);
  static void sharePhoto(const std::string& imagePath, const std::string& text);
  // An empty url: the gate guards the action stored in PlatformBridge::parentControlCallback,
  // and its outcome goes to PlatformBridge::onParentControlResult.
  static void showParentControl(const std::string& url, const std::string& lang);
  static void loadLang(const std::string& code);
  static void loadChar(const std::string& name);
  // The generic commands: "openCamera", "prepareResources"; and "hasCamera" answered.
  static void dispatchCall(const std::string& command);
  static bool dispatchBoolCall(const std::string& command);
};
