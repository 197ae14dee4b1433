// The language the device reports, as a lower-case two-letter ISO 639-1 code ("en", "pt", "ru").
//
// From the environment's locale: the first NON-EMPTY of LC_ALL, LC_MESSAGES and LANG (POSIX
// precedence; an empty variable is skipped). A locale is
// "language[_TERRITORY][.codeset][@modifier]"; its language part is taken and lower-cased. "C",
// "POSIX" (with any codeset, e.g. "C.UTF-8"), no locale at all, or a language part that is not two
// ASCII letters give "en". setOverride(code) (the host's --device-lang) replaces the environment;
// the code is normalised the same way ("PT" and "pt_BR" give "pt"); "" removes the override.
#pragma once

#include <string>

namespace engine {

class DeviceLanguage {
 public:
  static std::string get();
  static void setOverride(const std::string& code);
  static void clearOverride() { setOverride(""); }
  static bool hasOverride();

  // The language code of one locale string, by the rules above.
  static std::string fromLocale(const std::string& locale);
};

}  // namespace engine
