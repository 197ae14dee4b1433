// PlatformBridge: the device services the engine does not offer — camera, gallery, share
// sheet, other apps, the maker's page of apps, the parental gate and the loading of resource
// packs. Every operation is static and is called on the engine thread. The build picks one
// implementation of PlatformServices behind it (the desktop's by default, or the phone's Java
// side); the bridge passes arguments through unchanged, adding only the language code where a
// service needs it, and writes each call to the trace as {"kind":"bridge","op":…}.
//
// The way back (photo taken, resources mounted, pack status and progress, gate outcome) is the
// same for every implementation: the on… functions below may be called from any thread; they
// copy what they are given and hand the rest to the engine thread, where the custom events
// "DID_TAKE_PHOTO" (a PhotoData* the listener then owns), "EXTERNAL_RES_MOUNTED",
// "ANDROID_ODR_STATUS" (int: 0 present, 1 failed, 2 loaded) and "ANDROID_ODR_PROGRESS"
// (float 0..1) are dispatched.
//
// The parental gate with an action: showParentControl(action) stores the action in
// parentControlCallback (an action still waiting there is destroyed without running) and opens
// the gate. When the gate reports its outcome through onParentControlResult, on the engine
// thread the stored action runs once if the gate was passed, and the store is emptied either
// way. The url form never touches the store: the implementation opens the address itself,
// only if the gate is passed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class PlatformBridge {
 public:
  // The action waiting behind the gate; empty at start and after every outcome. Engine thread.
  static std::function<void()> parentControlCallback;

  // ---- operations (engine thread) ----
  static bool canOpenApp(const char* appId);
  static void openApp(const char* appId);
  // The picture arrives later as "DID_TAKE_PHOTO".
  static void openCamera();
  static bool canCamera();
  static void showMoreApps();
  static void saveToGallery(unsigned char* bytes, unsigned long count);
  static void sharePhoto(const std::string& imagePath, const std::string& text);
  // Opens url (when not empty) only if the gate is passed; nothing comes back. An address the
  // engine's URL opener would refuse (UrlOpener::isAllowed) costs one diagnostic line and
  // neither shows the gate nor reaches the implementation.
  static void showParentControl(const std::string& url);
  static void showParentControl(std::function<void()> action);
  static void prepareResources();
  static void loadLang(const std::string& code);
  static void loadChar(const std::string& name);

  // ---- the way back (any thread) ----
  // Copies length bytes at once; a PhotoData of them is posted as "DID_TAKE_PHOTO".
  static void onPhotoTaken(const unsigned char* bytes, size_t length);
  static void onInitComplete();
  static void onResourcesStatus(int status);
  static void onResourcesProgress(float progress);
  // The outcome of the gate now waiting (the phone's callback names no gate).
  static void onParentControlResult(bool passed);
  // The outcome of the gate opened for request `request` (getParentControlRequest() when it
  // opened); an outcome for an earlier request than the waiting one is ignored, so an answer
  // still on its way never runs an action that a later gate guards.
  static void onParentControlResult(bool passed, uint64_t request);
  // Counts showParentControl(action) calls; readable from any thread.
  static uint64_t getParentControlRequest();

 private:
  // Engine thread: runs the stored action if passed, empties the store either way.
  static void resolveParentControl(bool passed, uint64_t request);
};
