// The string table: per-language sources merged into the game's "Localizable.xml".
//
// Sources are tab-separated files named <LANG>.tsv (LANG one of the thirteen codes), found in
// assets/strings/ and in any folder named "strings" below assets/ (a character brings the
// texts of its name and parts in assets/<anything>/strings/<LANG>.tsv). A line is
//
//   KEY<TAB>text            text as shown; the two characters \n break a line
//   KEY_{0..130}<TAB>forms  a numbered family of keys (KEY_0 … KEY_130) with plural forms:
//                           "one:{n} year|other:{n} years"; {n} becomes the number and the
//                           form follows the language's plural rule (one/few/many/other)
//   # comment, or an empty line
//
// Every key must be a valid XML element name, appear in one file only, and have a non-empty
// text in every one of the thirteen languages; anything else is an error naming file and line.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace bake {

extern const std::vector<std::string>& kLanguages;  // "EN", "FR", … in the table's order

struct StringTable {
  std::vector<std::string> keys;                                    // first-seen order
  std::map<std::string, std::map<std::string, std::string>> texts;  // key → language → text
};

// The plural category ("one", "few", "many", "other") of `n` in `language`.
std::string pluralCategory(const std::string& language, long n);

// Merges the given source files (each named <LANG>.tsv). Throws BakeError.
StringTable readStringSources(const std::vector<std::filesystem::path>& files);
std::string writeLocalizableXml(const StringTable& table);

}  // namespace bake
