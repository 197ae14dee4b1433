// LocalizableString: the string table "Localizable.xml", in which every text the game shows
// is looked up by key in the current language (see string_lookup.h for the rules).
//
// - Created by the first get(), from the file found through the engine's search paths, and
//   never reloaded: a language change takes effect at the next get(), which reads the current
//   language afresh.
// - A missing or malformed file gives an empty or partial table: keys come back as themselves,
//   and one line on standard output names the file and what is wrong with it.
// - Lookups also come from the host's threads. Creation is serialised, and instance is only
//   published once the document is complete, so no thread creates it twice or reads it
//   half-built; afterwards the table is only read.
#pragma once

#include <atomic>
#include <mutex>
#include <pugixml.hpp>
#include <string>

class LocalizableString : public pugi::xml_document {
 public:
  static std::atomic<LocalizableString*> instance;

  static std::string get(const std::string& key);
  static std::string getCurrentLang();

  // For tests only: drops the table so that the next get() reads the file again. No other
  // thread may be looking anything up meanwhile.
  static void resetForTests();

 private:
  LocalizableString() = default;
  static LocalizableString* table();

  static std::mutex creationMutex;
};
