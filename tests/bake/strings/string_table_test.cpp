// The string table: sources merge into one XML the game's lookup reads, numbered families
// follow each language's plural rule, and every gap or clash is refused with its file.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "support/temp_dir.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/strings/string_table.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Writes one line per language; `override` replaces the line of the given languages.
std::vector<fs::path> writeAll(const TempDir& dir, const std::string& folder,
                               const std::string& line,
                               const std::map<std::string, std::string>& override = {}) {
  std::vector<fs::path> files;
  for (const std::string& lang : bake::kLanguages) {
    auto it = override.find(lang);
    files.push_back(dir.write(folder + "/" + lang + ".tsv",
                              "# comment\n\n" + (it == override.end() ? line : it->second) + "\n"));
  }
  return files;
}

// Reads the text at LocalizableString/key/language, attribute "string". pugixml answers a missing
// node or attribute with an empty string, so an absent entry shows up as a failed comparison, not
// a crash.
std::string lookup(const std::string& xml, const std::string& key, const std::string& lang) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(xml.c_str()));
  return doc.child("LocalizableString")
      .child(key.c_str())
      .child(lang.c_str())
      .attribute("string")
      .value();
}

TEST(StringTable, MergesFoldersIntoOneTable) {
  TempDir dir;
  auto files = writeAll(dir, "strings", "SETTINGS\tSettings", {{"DE", "SETTINGS\tEinstellungen"}});
  // The ampersand, quotes and angle bracket must be escaped in the written XML, or the parse in
  // lookup would fail or change the text.
  auto more = writeAll(dir, "Bear/strings", "BEAR\tBear & \"friends\" <3");
  files.insert(files.end(), more.begin(), more.end());
  std::string xml = bake::writeLocalizableXml(bake::readStringSources(files));
  EXPECT_EQ(lookup(xml, "SETTINGS", "DE"), "Einstellungen");
  EXPECT_EQ(lookup(xml, "SETTINGS", "BR"), "Settings");
  EXPECT_EQ(lookup(xml, "BEAR", "EN"), "Bear & \"friends\" <3");
}

TEST(StringTable, KeepsTheTwoCharacterLineBreak) {
  TempDir dir;
  // The C++ literal holds a backslash and an n, not a newline. Both characters must pass through
  // reading and writing untouched.
  std::string xml = bake::writeLocalizableXml(
      bake::readStringSources(writeAll(dir, "strings", "MOREAPPS\tMore\\napps")));
  EXPECT_EQ(lookup(xml, "MOREAPPS", "EN"), "More\\napps");
}

TEST(StringTable, NumberedFamiliesFollowThePluralRules) {
  TempDir dir;
  // The range includes both ends, so one line yields YEARS_0 to YEARS_25, with {n} replaced by the
  // number. Languages without an override give only the "other" form.
  auto files = writeAll(dir, "strings", "YEARS_{0..25}\tother:{n} x",
                        {{"EN", "YEARS_{0..25}\tone:{n} year|other:{n} years"},
                         {"RU", "YEARS_{0..25}\tone:{n} год|few:{n} года|many:{n} лет"},
                         {"BR", "YEARS_{0..25}\tone:{n} ano|other:{n} anos"}});
  std::string xml = bake::writeLocalizableXml(bake::readStringSources(files));
  // The Russian rows cover the exceptions: 1 and 21 take "one", 3 and 22 take "few", but 11 and 12
  // take "many" despite their last digits. Brazilian Portuguese counts 0 as "one", where English
  // takes "other". YEARS_25 checks the upper end of the range.
  struct Case {
    const char* key;
    const char* lang;
    const char* text;
  } cases[] = {
      {"YEARS_1", "EN", "1 year"},  {"YEARS_0", "EN", "0 years"}, {"YEARS_1", "RU", "1 год"},
      {"YEARS_3", "RU", "3 года"},  {"YEARS_5", "RU", "5 лет"},   {"YEARS_11", "RU", "11 лет"},
      {"YEARS_12", "RU", "12 лет"}, {"YEARS_21", "RU", "21 год"}, {"YEARS_22", "RU", "22 года"},
      {"YEARS_0", "BR", "0 ano"},   {"YEARS_2", "BR", "2 anos"},  {"YEARS_25", "JP", "25 x"}};
  for (const Case& c : cases)
    EXPECT_EQ(lookup(xml, c.key, c.lang), c.text) << c.key << " " << c.lang;
}

TEST(StringTable, RefusesGapsAndClashes) {
  // Each override spoils one language while the others keep KEY. Most of them also leave that
  // language without KEY, so the expected message shows that a malformed line is reported ahead of
  // the gap it causes.
  struct Case {
    const char* name;
    std::map<std::string, std::string> override;
    const char* message;
  } cases[] = {
      {"empty text", {{"FR", "KEY\t"}}, "FR.tsv: KEY has no text"},
      {"missing key", {{"SE", "OTHER\tx"}}, "has no text"},
      {"no tab", {{"IT", "KEY text"}}, "IT.tsv:3: expected KEY<TAB>text"},
      {"bad key", {{"EN", "TWO WORDS\tx"}}, "is no XML name"},
      {"bad plural", {{"DE", "N_{1..2}\tsome:{n}"}}, "lacks one:/few:/many:/other:"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    auto files = writeAll(dir, "strings", "KEY\ttext", c.override);
    try {
      bake::readStringSources(files);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const bake::BakeError& e) {
      // Only a part of the message is compared, since the full text may also hold the path of the
      // temporary folder.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.name << ": " << e.what();
    }
  }
  TempDir dir;
  auto files = writeAll(dir, "strings", "KEY\ta");
  // Both folders are complete in every language, so the only fault is KEY being defined twice,
  // with different texts.
  auto twice = writeAll(dir, "Other/strings", "KEY\tb");
  files.insert(files.end(), twice.begin(), twice.end());
  EXPECT_THROW(bake::readStringSources(files), bake::BakeError);
  // A lone file for the language code XX is refused as well; here only the exception type is
  // checked, not its message.
  EXPECT_THROW(bake::readStringSources({dir.write("strings/XX.tsv", "K\tv\n")}), bake::BakeError);
}

}  // namespace
