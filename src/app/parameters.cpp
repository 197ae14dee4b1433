#include "app/parameters.h"

#include "app/fonts.h"
#include "app/languages.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/input/event_dispatcher.h"
#include "engine/io/settings_store.h"
#include "engine/services/device_language.h"

std::atomic<Parameters*> Parameters::instance{nullptr};
std::mutex Parameters::creationMutex;

namespace {

// The stored language, or on the first start the one the device suggests. A stored code that
// is not one of the string table's (a damaged or hand-edited file) counts as none: it would
// end up in narration paths.
std::string startLanguage() {
  std::string code = engine::SettingsStore::getInstance().getStringForKey("LANG");
  if (!code.empty() && !isGameLanguage(code)) {
    engine::Log::console("Parameters: the stored language \"" + code +
                         "\" is not one of the string table's; choosing as on a first start");
    code.clear();
  }
  if (code.empty()) code = engine::DeviceLanguage::get() == "pt" ? "BR" : "EN";
  return code;
}

void postLanguageChanged() {
  engine::Director::getInstance()->getEventDispatcher().dispatchCustomEvent("language");
}

}  // namespace

Parameters* Parameters::getInstance() {
  if (Parameters* existing = instance.load(std::memory_order_acquire)) return existing;
  {
    std::lock_guard lock(creationMutex);
    if (Parameters* existing = instance.load(std::memory_order_relaxed)) return existing;
    auto* created = new Parameters();
    created->applyLanguage(startLanguage());
    instance.store(created, std::memory_order_release);
  }
  // Posted outside the lock: a listener may well ask for the instance again.
  postLanguageChanged();
  return instance.load(std::memory_order_acquire);
}

void Parameters::resetForTests() {
  std::lock_guard lock(creationMutex);
  delete instance.exchange(nullptr);
  MENU_FONT = kLatinMenuFont;
  APP_FONT = kLatinAppFont;
}

void Parameters::setLanguage(const std::string& code, [[maybe_unused]] bool initial) {
  applyLanguage(code);
  postLanguageChanged();
}

void Parameters::applyLanguage(const std::string& code) {
  {
    std::lock_guard lock(languageMutex);
    language = code;
  }
  if (code == "KR" || code == "JP" || code == "CH") {
    APP_FONT = "AsiatFonts/" + code + ".ttf";
    MENU_FONT = APP_FONT;
  } else {
    APP_FONT = kLatinAppFont;
    MENU_FONT = kLatinMenuFont;
  }
  engine::SettingsStore::getInstance().setStringForKey("LANG", code);
}

std::string Parameters::getLanguage() const {
  std::lock_guard lock(languageMutex);
  return language;
}

void Parameters::setScreenMetrics(const ScreenMetrics& metrics) {
  static_cast<ScreenMetrics&>(*this) = metrics;
}

engine::Vec2 Parameters::getMainFigureLayerCenter() const {
  return {static_cast<float>(visibleWidth - figureAreaWidth) + figureAreaWidth * 0.5f,
          visibleHeight * 0.5f};
}
