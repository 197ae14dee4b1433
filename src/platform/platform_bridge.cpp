/*
 * Hands the game's requests for device services to PlatformServices and turns the device's answers
 * into custom events. Requests go down on the caller's thread; answers pass through onEngineThread
 * and are dropped if the director is gone. The parental gate ties both directions together:
 * parentControlCallback holds the waiting action and parentControlRequest numbers it, so
 * resolveParentControl can tell a late answer from the current one.
 */
#include "platform/platform_bridge.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "app/localizable_string.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/input/event_dispatcher.h"
#include "engine/services/url_opener.h"
#include "engine/trace/trace.h"
#include "platform/photo_data.h"
#include "platform/platform_services.h"

std::function<void()> PlatformBridge::parentControlCallback;

namespace {
// Atomic because an outcome may read it on any thread, while the action itself stays on the engine
// thread. 0 means no action has been stored yet.
std::atomic<uint64_t> parentControlRequest{0};
}  // namespace

namespace {

void trace(const char* op, nlohmann::json fields = nlohmann::json::object()) {
  fields["op"] = op;
  engine::Trace::getInstance().write("bridge", fields);
}

void diagnostic(std::string_view line) {
  engine::Log::diagnostic("platform", line);
}

// A callback after the engine has shut down has nobody to tell; it must not start a new one.
void onEngineThread(std::function<void()> task) {
  engine::Director* director = engine::Director::peekInstance();
  if (!director) {
    diagnostic("A device callback arrived after the game ended; ignored");
    return;
  }
  director->runOnMainThread(std::move(task));
}

engine::EventDispatcher& dispatcher() {
  return engine::Director::getInstance()->getEventDispatcher();
}

}  // namespace

// A null appId goes on as an empty string, both to the service and into the trace.
bool PlatformBridge::canOpenApp(const char* appId) {
  const bool answer = PlatformServices::canOpenApp(appId ? appId : "");
  trace("canOpenApp", {{"appId", appId ? appId : ""}, {"result", answer}});
  return answer;
}

void PlatformBridge::openApp(const char* appId) {
  trace("openApp", {{"appId", appId ? appId : ""}});
  PlatformServices::openApp(appId ? appId : "");
}

void PlatformBridge::openCamera() {
  trace("openCamera");
  PlatformServices::dispatchCall("openCamera");
}

bool PlatformBridge::canCamera() {
  const bool answer = PlatformServices::dispatchBoolCall("hasCamera");
  trace("canCamera", {{"result", answer}});
  return answer;
}

void PlatformBridge::showMoreApps() {
  const std::string lang = LocalizableString::getCurrentLang();
  trace("showMoreApps", {{"lang", lang}});
  PlatformServices::showMoreApps(lang);
}

void PlatformBridge::saveToGallery(unsigned char* bytes, unsigned long count) {
  trace("saveToGallery", {{"bytes", count}});
  PlatformServices::savePhotoToGallery(bytes, count);
}

void PlatformBridge::sharePhoto(const std::string& imagePath, const std::string& text) {
  trace("sharePhoto", {{"path", imagePath}, {"text", text}});
  PlatformServices::sharePhoto(imagePath, text);
}

void PlatformBridge::showParentControl(const std::string& url) {
  // The Java side opens this address itself once the gate is passed, so it gets the checks
  // every other link passes before it leaves the game, not after.
  if (!url.empty() && !engine::UrlOpener::isAllowed(url)) {
    std::string shown;
    for (char c : url) {  // keep the diagnostic on one line
      // A newline, 0x0A, becomes '?'. The cast matters where char is signed: a UTF-8 byte such as
      // 0xC3 would be negative, count as below 0x20 and be replaced too.
      const auto byte = static_cast<unsigned char>(c);
      shown += (byte < 0x20 || byte == 0x7f) ? '?' : c;
    }
    diagnostic("Refusing to open the address \"" + shown +
               "\" behind the parental gate: only http, https and mailto addresses are opened");
    trace("showParentControl", {{"url", url}, {"refused", true}});
    return;
  }
  const std::string lang = LocalizableString::getCurrentLang();
  trace("showParentControl", {{"url", url}, {"lang", lang}});
  PlatformServices::showParentControl(url, lang);
}

void PlatformBridge::showParentControl(std::function<void()> action) {
  // Replacing the waiting action destroys it unrun: only the latest request is answered.
  parentControlCallback = std::move(action);
  // Raised before the gate opens, so a number read while it opens belongs to this action. If gate
  // 2 replaces gate 1, an answer carrying 1 no longer matches and leaves the action of gate 2
  // waiting.
  ++parentControlRequest;
  const std::string lang = LocalizableString::getCurrentLang();
  trace("showParentControl", {{"action", true}, {"lang", lang}});
  PlatformServices::showParentControl("", lang);
}

void PlatformBridge::prepareResources() {
  trace("prepareResources");
  PlatformServices::dispatchCall("prepareResources");
}

void PlatformBridge::loadLang(const std::string& code) {
  trace("loadLang", {{"lang", code}});
  PlatformServices::loadLang(code);
}

void PlatformBridge::loadChar(const std::string& name) {
  trace("loadChar", {{"name", name}});
  PlatformServices::loadChar(name);
}

void PlatformBridge::onPhotoTaken(const unsigned char* bytes, size_t length) {
  // PhotoData keeps its length in 32 bits; without this check 4 GiB plus 10 bytes would be
  // recorded as 10.
  if (length > UINT32_MAX) {
    diagnostic("The camera's picture is larger than 4 GiB; dropped");
    return;
  }
  // An empty picture is not dropped here: it goes on as a PhotoData of length 0 with a null
  // buffer.
  if (length > 0 && !bytes) {
    diagnostic("The camera reported a picture without its bytes; dropped");
    return;
  }
  // Copied now, as the caller's bytes may be gone when the task runs; the shared pointer lets
  // copies of the task share one buffer.
  auto copy = std::make_shared<std::vector<unsigned char>>();
  if (length > 0) copy->assign(bytes, bytes + length);
  onEngineThread([copy] {
    // The listener owns the record; when no scene waits for a photo any more it is dropped.
    if (!dispatcher().hasLiveCustomListener("DID_TAKE_PHOTO")) {
      diagnostic("A photo arrived with no scene waiting for it; dropped");
      return;
    }
    // Made only once a listener is known to exist, since nothing here deletes it after the
    // dispatch.
    auto* photo = new PhotoData(copy->data(), static_cast<uint32_t>(copy->size()));
    dispatcher().dispatchCustomEvent("DID_TAKE_PHOTO", photo);
  });
}

void PlatformBridge::onInitComplete() {
  onEngineThread([] { dispatcher().dispatchCustomEvent("EXTERNAL_RES_MOUNTED"); });
}

void PlatformBridge::onResourcesStatus(int status) {
  onEngineThread([status] { dispatcher().dispatchCustomEvent("ANDROID_ODR_STATUS", status); });
}

void PlatformBridge::onResourcesProgress(float progress) {
  onEngineThread(
      [progress] { dispatcher().dispatchCustomEvent("ANDROID_ODR_PROGRESS", progress); });
}

void PlatformBridge::onParentControlResult(bool passed) {
  // The number is read at the call, not when the posted task runs, so a gate opened in between is
  // not settled by this outcome.
  onParentControlResult(passed, parentControlRequest.load());
}

void PlatformBridge::onParentControlResult(bool passed, uint64_t request) {
  onEngineThread([passed, request] { resolveParentControl(passed, request); });
}

uint64_t PlatformBridge::getParentControlRequest() {
  return parentControlRequest.load();
}

void PlatformBridge::resolveParentControl(bool passed, uint64_t request) {
  if (request != parentControlRequest.load()) {
    trace("parentControlResult", {{"passed", passed}, {"stale", true}});
    return;
  }
  // Taken out before it runs, so an action that opens a new gate keeps that gate's action.
  std::function<void()> action = std::move(parentControlCallback);
  // A moved-from std::function may still hold something, so the store is emptied explicitly.
  parentControlCallback = nullptr;
  trace("parentControlResult", {{"passed", passed}, {"action", static_cast<bool>(action)}});
  // A failed gate ends here, and the action is destroyed without running.
  if (!passed) return;
  if (!action) {
    diagnostic("The parental gate was passed with no action waiting; nothing to do");
    return;
  }
  action();
}
