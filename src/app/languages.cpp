/*
 * Keeps one fixed list of codes, built on first use, which the narration list and the code check
 * share.
 */
#include "app/languages.h"

#include <algorithm>

const std::vector<std::string>& gameLanguages() {
  static const std::vector<std::string> languages = {"EN", "FR", "DE", "RU", "CH", "SP", "IT",
                                                     "PT", "UA", "JP", "KR", "SE", "BR"};
  return languages;
}

const std::vector<std::string>& narrationLanguages() {
  return gameLanguages();
}

bool isGameLanguage(const std::string& code) {
  const std::vector<std::string>& all = gameLanguages();
  // The match is exact: "EN" is accepted, "en" is not.
  return std::find(all.begin(), all.end(), code) != all.end();
}
