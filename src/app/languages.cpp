#include "app/languages.h"

namespace {

constexpr const char* kLanguages[] = {"EN", "FR", "DE", "RU", "CH", "SP", "IT",
                                      "PT", "UA", "JP", "KR", "SE", "BR"};

}  // namespace

bool isStringTableLanguage(const std::string& code) {
  for (const char* known : kLanguages)
    if (code == known) return true;
  return false;
}
