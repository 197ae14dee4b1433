/*
 * Merges the per-language sources into one table and prints it as XML. readStringSources sorts the
 * files, splits each line into a key and a text, expands numbered families through pluralForms and
 * pluralCategory, and then demands a text for each key in each language. writeLocalizableXml
 * relies on that last check and looks texts up without one of its own. The order of kLanguages
 * decides both the reading order within a folder and the order of the elements under a key.
 */
#include "tools/bake/strings/string_table.h"

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>

#include "app/languages.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/source_lines.h"
#include "tools/bake/core/xml_escape.h"

namespace bake {

namespace fs = std::filesystem;

const std::vector<std::string>& kLanguages = gameLanguages();

std::string pluralCategory(const std::string& language, long n) {
  if (language == "CH" || language == "JP" || language == "KR") return "other";
  if (language == "RU" || language == "UA") {
    // The last digit decides, except that 11 to 14 take "many": 21 is "one" but 11 is "many", 22
    // is "few" but 12 is "many".
    long d = n % 10, h = n % 100;
    if (d == 1 && h != 11) return "one";
    if (d >= 2 && d <= 4 && (h < 12 || h > 14)) return "few";
    return "many";
  }
  if (language == "FR" || language == "BR") return n == 0 || n == 1 ? "one" : "other";
  return n == 1 ? "one" : "other";
}

namespace {

bool validElementName(const std::string& key) {
  static const std::regex name("[A-Za-z_][A-Za-z0-9_.-]*");
  // Names starting with "xml" in any case are reserved by the XML standard. The pattern is tested
  // first, so tolower sees only ASCII.
  return std::regex_match(key, name) &&
         !(key.size() >= 3 && std::equal(key.begin(), key.begin() + 3, "xml",
                                         [](char a, char b) { return std::tolower(a) == b; }));
}

// "one:{n} year|other:{n} years" → category → form.
std::map<std::string, std::string> pluralForms(const std::string& text, const std::string& where) {
  std::map<std::string, std::string> forms;
  std::istringstream parts(text);
  std::string part;
  while (std::getline(parts, part, '|')) {
    auto colon = part.find(':');
    // A part without a colon gets the empty category, which the check below rejects. Only the
    // first colon splits, so a form may contain more of them.
    std::string category = colon == std::string::npos ? "" : part.substr(0, colon);
    static const std::set<std::string> known = {"one", "few", "many", "other"};
    if (!known.count(category))
      throw BakeError(where + ": plural form \"" + part + "\" lacks one:/few:/many:/other:");
    forms[category] = part.substr(colon + 1);
  }
  return forms;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement is never scanned again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

int languageIndex(const std::string& code) {
  auto it = std::find(kLanguages.begin(), kLanguages.end(), code);
  return it == kLanguages.end() ? -1 : static_cast<int>(it - kLanguages.begin());
}

}  // namespace

StringTable readStringSources(const std::vector<fs::path>& unsorted) {
  std::vector<fs::path> files = unsorted;
  // Checked before sorting, so the comparator below never meets the index -1.
  for (const fs::path& file : files)
    if (languageIndex(file.stem().string()) < 0)
      throw BakeError(file.string() + ": not named after a language (EN.tsv, FR.tsv, …)");
  // Folder by folder, English first, so keys keep the order of the English sources.
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    if (a.parent_path() != b.parent_path()) return a.parent_path() < b.parent_path();
    return languageIndex(a.stem().string()) < languageIndex(b.stem().string());
  });

  StringTable table;
  std::map<std::string, fs::path> owner;  // key → folder that defines it
  // Prefix, first number, last number, suffix. A key with a malformed range doesn't match, is
  // taken as a plain key and then fails as an XML name because of its braces.
  static const std::regex family("(.*)\\{([0-9]+)\\.\\.([0-9]+)\\}(.*)");
  for (const fs::path& file : files) {
    std::string language = file.stem().string();
    for (const auto& [line, where] : readTableLines(file)) {
      auto tab = line.find('\t');
      if (tab == std::string::npos) throw BakeError(where + ": expected KEY<TAB>text");
      std::string key = line.substr(0, tab), text = line.substr(tab + 1);
      std::vector<std::pair<std::string, std::string>> entries;
      std::smatch m;
      if (std::regex_match(key, m, family)) {
        auto forms = pluralForms(text, where);
        long first = std::stol(m[2]), last = std::stol(m[3]);
        if (last < first || last - first > 10000) throw BakeError(where + ": bad number range");
        for (long n = first; n <= last; ++n) {
          // The exact category wins and "other" stands in for a missing one: with "one:…|other:…"
          // in RU, 21 takes "one" while 22, a "few", takes "other".
          auto form = forms.find(pluralCategory(language, n));
          if (form == forms.end()) form = forms.find("other");
          if (form == forms.end())
            throw BakeError(where + ": no " + pluralCategory(language, n) + ": or other: form");
          entries.push_back({m[1].str() + std::to_string(n) + m[4].str(),
                             replaceAll(form->second, "{n}", std::to_string(n))});
        }
      } else {
        entries.push_back({key, text});
      }
      for (auto& [k, t] : entries) {
        if (!validElementName(k)) throw BakeError(where + ": \"" + k + "\" is no XML name");
        // The files of one folder share their keys across languages; the same key from a second
        // folder is an error.
        auto [it, fresh] = owner.emplace(k, file.parent_path());
        if (!fresh && it->second != file.parent_path())
          throw BakeError(where + ": " + k + " is defined in " + it->second.string() + " too");
        auto& byLanguage = table.texts[k];
        // Still empty only when the key is first met, so each key is listed once.
        if (byLanguage.empty()) table.keys.push_back(k);
        // Also catches a plain key that a family has already produced, such as KEY_3 beside
        // KEY_{0..5}.
        if (!byLanguage.emplace(language, t).second)
          throw BakeError(where + ": " + k + " appears twice");
      }
    }
  }
  // Runs after all files are read, since a key may get its languages from any file of its folder.
  // The error names the file where the text belongs, even if that file doesn't exist.
  for (const std::string& key : table.keys) {
    for (const std::string& language : kLanguages) {
      auto& byLanguage = table.texts[key];
      auto it = byLanguage.find(language);
      if (it == byLanguage.end() || it->second.empty())
        throw BakeError((owner[key] / (language + ".tsv")).string() + ": " + key + " has no text");
    }
  }
  return table;
}

// Expects a complete table: at() throws if a key lacks a language. Keys are written unescaped
// because readStringSources admits only valid element names.
std::string writeLocalizableXml(const StringTable& table) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LocalizableString>\n";
  for (const std::string& key : table.keys) {
    out += "  <" + key + ">\n";
    const auto& byLanguage = table.texts.at(key);
    for (const std::string& language : kLanguages)
      out += "    <" + language + " string=\"" + escapeXmlAttribute(byLanguage.at(language)) +
             "\"/>\n";
    out += "  </" + key + ">\n";
  }
  out += "</LocalizableString>\n";
  return out;
}

}  // namespace bake
