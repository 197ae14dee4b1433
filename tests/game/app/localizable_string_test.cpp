// The string table: lookups and their fallbacks, line breaks, a missing or broken file, a
// language change without reloading, and threads racing on the first lookup.
#include "app/localizable_string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <latch>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app_test.h"

namespace {

// Comments, a processing instruction, stray attributes and a second root are ignored.
const char* kTable = R"(<?xml version="1.0" encoding="UTF-8"?>
<?glebnik ignored?>
<!-- translations -->
<LocalizableString version="3">
  <SETTINGS note="ignored"><EN string="Settings"/><FR string="Réglages"/><DE string="Einstellungen"/></SETTINGS>
  <ONLY_EN><EN string="English only"/></ONLY_EN>
  <NO_STRING><EN string="Fallback"/><FR text="not this"/></NO_STRING>
  <NO_EN><FR string="Seulement"/></NO_EN>
  <TWO_LINES><EN string="Two\nwords"/></TWO_LINES>
  <TWO_BREAKS><EN string="a\n\nb"/></TWO_BREAKS>
  <BACKSLASHES><EN string="a\b c\\n d\"/></BACKSLASHES>
  <REAL_BREAK><EN string="line
one"/></REAL_BREAK>
  <REFERENCES><EN string="Tom &amp; Jerry &#x263A; &quot;hi&quot;"/></REFERENCES>
  <DOUBLE><EN string="first"/><EN string="second"/></DOUBLE>
  <DOUBLE><EN string="second key element"/></DOUBLE>
  <Your_name><EN string="Your name"/></Your_name>
  <Dotted.Key-2><EN string="dotted"/></Dotted.Key-2>
  <EMPTY><EN string=""/><FR string="vide"/></EMPTY>
</LocalizableString>
<LocalizableString><LATE><EN string="second table"/></LATE></LocalizableString>
)";

// The key is a std::string rather than a C string because one row carries a NUL in the middle. The
// last field is the text printed when a row fails.
struct LookupCase {
  std::string key;
  const char* language;
  std::string text;
  const char* why;
};

std::ostream& operator<<(std::ostream& out, const LookupCase& c) {
  return out << c.why;
}

class StringTableLookup : public app_test::AppTest,
                          public testing::WithParamInterface<LookupCase> {};

// The file is written before the first get(), since that lookup loads the table and later ones do
// not read the file again.
TEST_P(StringTableLookup, GivesTheTextOrItsFallback) {
  const LookupCase& c = GetParam();
  dir.write("Localizable.xml", kTable);
  Parameters::getInstance()->setLanguage(c.language, false);

  EXPECT_EQ(LocalizableString::get(c.key), c.text);
}

// This is whole display text rather than a key. Callers that pass such text to get() receive it
// back unchanged, line break included.
const char* kLongText = "GLEBNIK, made with care.\nNo ads, no tracking; just clay.";

// The fallbacks work in steps. An unknown key comes back as itself; a known key without an element
// for the language uses EN; an element that is there but has no string gives "", as NO_STRING does
// for FR. In BACKSLASHES the file holds two backslashes before the n: the first stays and the
// second forms the line break with the n. The length 10 in the NUL row keeps the two characters
// after "SETTINGS", which a plain literal would lose, turning the row into a successful lookup.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringTableLookup,
    testing::Values(
        LookupCase{"SETTINGS", "FR", "Réglages", "current language"},
        LookupCase{"SETTINGS", "DE", "Einstellungen", "another language"},
        LookupCase{"SETTINGS", "SE", "Settings", "language missing: EN"},
        LookupCase{"SETTINGS", "fr", "Settings", "language codes are case-sensitive"},
        LookupCase{"ONLY_EN", "FR", "English only", "EN fallback"},
        LookupCase{"NO_STRING", "FR", "", "language without string: no fallback"},
        LookupCase{"NO_STRING", "EN", "Fallback", "the EN text of that key"},
        LookupCase{"NO_EN", "DE", "", "neither language nor EN"},
        LookupCase{"EMPTY", "EN", "", "an empty text stays empty"},
        LookupCase{"EMPTY", "FR", "vide", "an empty EN does not hide FR"},
        LookupCase{"MISSING_KEY", "EN", "MISSING_KEY", "missing key returned verbatim"},
        LookupCase{"settings", "EN", "settings", "keys are case-sensitive"},
        LookupCase{kLongText, "EN", kLongText, "a key with blanks is never found"},
        LookupCase{"", "EN", "", "the empty key"},
        LookupCase{std::string("SETTINGS\0X", 10), "EN", std::string("SETTINGS\0X", 10),
                   "a NUL in the key does not shorten it"},
        LookupCase{"TWO_LINES", "EN", "Two\nwords", "backslash n is a line break"},
        LookupCase{"TWO_BREAKS", "EN", "a\n\nb", "two in a row"},
        LookupCase{"BACKSLASHES", "EN", "a\\b c\\\n d\\", "lone backslashes stay"},
        LookupCase{"REAL_BREAK", "EN", "line one", "a real line break arrives as a blank"},
        LookupCase{"REFERENCES", "EN", "Tom & Jerry \u263A \"hi\"", "references are resolved"},
        LookupCase{"DOUBLE", "EN", "first", "the first of equal names counts"},
        LookupCase{"Your_name", "EN", "Your name", "mixed-case key"},
        LookupCase{"Dotted.Key-2", "EN", "dotted", "dots and dashes in a key"},
        LookupCase{"LATE", "EN", "LATE", "only the first table counts"}));

using StringTable = app_test::AppTest;

// No test file is written here, so the lookup meets a missing table rather than a missing key. The
// outcome for the caller is the same: the key is shown.
TEST_F(StringTable, WithoutTheFileEveryKeyShowsItself) {
  Parameters::getInstance()->setLanguage("EN", false);

  EXPECT_EQ(LocalizableString::get("SETTINGS"), "SETTINGS");
  EXPECT_EQ(LocalizableString::get("Your_name"), "Your_name");
  // A table object is created even when there is no file to fill it.
  EXPECT_NE(LocalizableString::instance.load(), nullptr);
}

TEST_F(StringTable, ABrokenFileKeepsWhatWasParsedBeforeTheFault) {
  // The unterminated value swallows the rest of the file, D included.
  dir.write("Localizable.xml",
            "<LocalizableString><A><EN string=\"a\"/></A><B><EN string=\"b\"/></B>"
            "<C><EN string=\"never closed/></C><D><EN string=\"d\"/></D></LocalizableString>");

  // A and B are closed before the fault and keep their texts. D lies inside the unterminated
  // value, so it never becomes an element and its lookup returns the key.
  EXPECT_EQ(LocalizableString::get("A"), "a");
  EXPECT_EQ(LocalizableString::get("B"), "b");
  EXPECT_EQ(LocalizableString::get("D"), "D");
}

TEST_F(StringTable, AFileThatIsNotXmlGivesAnEmptyTable) {
  // The explicit length of 16 is needed because the bytes contain NULs; a plain literal would be
  // cut at the first of them.
  dir.write("Localizable.xml", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));

  EXPECT_EQ(LocalizableString::get("SETTINGS"), "SETTINGS");
}

// The table is used as far as it goes, but a child would see keys instead of names: one line
// says which file and why, once, at the first lookup.
TEST_F(StringTable, AMissingOrDamagedFileIsSaidOnceNamingIt) {
  // The expected piece names the kind of fault, so the rows tell a missing file, a damaged one and
  // a wrong root element apart.
  struct Case {
    const char* what;
    std::string contents;  // "" = no file
    const char* said;      // a piece of the line, "" = nothing is said
  };
  const Case cases[] = {
      {"no file", "", "Localizable.xml is missing"},
      {"not XML", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "not a complete"},
      {"truncated", std::string(kTable).substr(0, std::string(kTable).size() / 2),
       "not a complete"},
      {"another root", "<Strings><A><EN string=\"a\"/></A></Strings>", "no LocalizableString"},
      {"a whole table", kTable, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row needs a first lookup of its own, since the message belongs to the loading. The old
    // file is removed as well, so that nothing from the row before remains; remove() merely
    // returns false when there is no file, as in the first row.
    LocalizableString::resetForTests();
    std::filesystem::remove(dir.file("Localizable.xml"));
    if (!c.contents.empty()) dir.write("Localizable.xml", c.contents);
    testing::internal::CaptureStdout();
    // Two lookups with different keys are made so that a message repeated per lookup would show up
    // as a second line.
    LocalizableString::get("SETTINGS");
    LocalizableString::get("ONLY_EN");
    const std::string out = testing::internal::GetCapturedStdout();
    // A complete table must load in silence, so the whole captured output is compared, not just
    // searched.
    if (*c.said == '\0') {
      EXPECT_EQ(out, "");
      continue;
    }
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find(c.said), std::string::npos) << out;
    // Most of the expected pieces do not contain the file name, so it is looked for separately.
    EXPECT_NE(out.find("Localizable.xml"), std::string::npos) << out;
  }
}

TEST_F(StringTable, IsFoundThroughTheSearchPaths) {
  testing_support::TempDir added;
  added.write("Localizable.xml", kTable);
  // The first folder has no table, so the lookup succeeds only if the search goes on to the
  // second.
  files.setSearchPaths({dir.path().string(), added.path().string()});

  EXPECT_EQ(LocalizableString::get("ONLY_EN"), "English only");
}

TEST_F(StringTable, ALanguageChangeNeedsNoReload) {
  const std::string path = dir.write("Localizable.xml", kTable);
  Parameters* p = Parameters::getInstance();
  p->setLanguage("EN", false);
  ASSERT_EQ(LocalizableString::get("SETTINGS"), "Settings");
  // The address is kept to show at the end that the very same object is still in use, not an equal
  // one loaded again.
  LocalizableString* table = LocalizableString::instance.load();

  // The file changes on disk; the table in memory must be the one that answers.
  dir.write("Localizable.xml",
            "<LocalizableString><SETTINGS><DE string=\"Neu\"/></SETTINGS>"
            "</LocalizableString>");
  p->setLanguage("DE", false);

  // "Neu" here would mean that the file was read again. The old table already holds the texts of
  // all its languages, so a change of language only changes which one is picked.
  EXPECT_EQ(LocalizableString::get("SETTINGS"), "Einstellungen");
  EXPECT_EQ(LocalizableString::getCurrentLang(), "DE");
  EXPECT_EQ(LocalizableString::instance.load(), table);
}

// Each round repeats the first lookup from eight threads at once. Forty rounds are run because a
// race depends on timing and may not show in a single one.
TEST_F(StringTable, ThreadsRacingOnTheFirstLookupShareOneCompleteTable) {
  dir.write("Localizable.xml", kTable);
  Parameters::getInstance()->setLanguage("FR", false);
  constexpr int kThreads = 8;
  constexpr int kRounds = 40;

  for (int round = 0; round < kRounds; ++round) {
    // The table is dropped while no other thread is running: those of the round before have been
    // joined.
    LocalizableString::resetForTests();
    // The latch holds the threads until all eight have arrived, so that their lookups overlap
    // instead of following the slow thread starts one by one.
    std::latch start(kThreads);
    // Both vectors have their full size before the threads start, so each thread writes to its own
    // element and no lock is needed.
    std::vector<std::string> texts(kThreads);
    std::vector<LocalizableString*> tables(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      // The index is captured by copy because the loop changes it while the threads run. The rest
      // is captured by reference and stays alive until the join below.
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        // Odd threads need the FR text and even ones the EN fallback, so both paths run against a
        // table that may just be loading. A thread that saw it half filled could get the key back.
        texts[t] = LocalizableString::get(t % 2 ? "SETTINGS" : "ONLY_EN");
        tables[t] = LocalizableString::instance.load();
      });
    }
    // Joining comes before the checks: only then are the results complete and free to be read.
    for (std::thread& thread : threads)
      thread.join();

    for (int t = 0; t < kThreads; ++t) {
      EXPECT_EQ(texts[t], t % 2 ? "Réglages" : "English only") << "round " << round;
      // All threads must have seen the table that is still current; a second one made by a losing
      // thread would have another address.
      EXPECT_EQ(tables[t], LocalizableString::instance.load()) << "round " << round;
    }
  }
}

}  // namespace
