/*
 * Picks the language code from an override if one is set, else from the locale variables, passing
 * either through fromLocale() so that callers get two lower-case letters.
 */
#include "engine/services/device_language.h"

#include <stdlib.h>

#include <mutex>

namespace engine {

namespace {

std::mutex overrideMutex;
std::string overrideCode;  // "" = none

bool isAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::string DeviceLanguage::fromLocale(const std::string& locale) {
  size_t end = locale.find_first_of("_.@-");
  // With no separator, end is npos and the whole string is taken. "pt_BR.UTF-8" gives "pt" and
  // "C.UTF-8" gives "C".
  std::string language = locale.substr(0, end);
  if (language == "C" || language == "POSIX") return "en";
  if (language.size() != 2 || !isAsciiLetter(language[0]) || !isAsciiLetter(language[1])) {
    return "en";
  }
  for (char& c : language) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return language;
}

std::string DeviceLanguage::get() {
  {
    std::lock_guard lock(overrideMutex);
    if (!overrideCode.empty()) return overrideCode;
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = ::getenv(name);
    if (value && value[0]) return fromLocale(value);
  }
  return "en";
}

void DeviceLanguage::setOverride(const std::string& code) {
  std::lock_guard lock(overrideMutex);
  // Normalised when stored, so an unusable code such as "deu" becomes "en" and still counts as an
  // override.
  overrideCode = code.empty() ? "" : fromLocale(code);
}

bool DeviceLanguage::hasOverride() {
  std::lock_guard lock(overrideMutex);
  return !overrideCode.empty();
}

}  // namespace engine
