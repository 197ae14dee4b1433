// The current language: how the first start chooses it, what a stored code does, and what
// choosing a language changes (fonts, the stored "LANG", the "language" event).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/fonts.h"
#include "app_test.h"

namespace {

using LanguageTest = app_test::AppTest;

// The first path is expected for all the codes tested here, the Asian ones included. The two Latin
// paths are expected for the other codes, unknown ones among them.
const std::string kPhotoFont = "Shared/Fonts/pfkidspro-gradefive.ttf";
const std::string kLatinMenu = "Shared/Fonts/LondrinaSolidC-Regular.ttf";
const std::string kLatinApp = "Shared/Fonts/PFDinTextCompPro-Medium.ttf";

// What is in the settings file, read afresh rather than from the store's memory.
std::string storedLanguageOnDisk(engine::SettingsStore& settings) {
  // The reset makes the read below go to the file, so a code that was set but not yet written
  // there would fail the comparison. It acts on the caller's own store, so later reads in the same
  // test start from the file too.
  settings.reset();
  return settings.getStringForKey("LANG");
}

struct StartCase {
  const char* stored;  // "" = first start
  const char* device;
  const char* language;
};

// gtest prints a failing parameter through this operator; without it the message would show the
// raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const StartCase& c) {
  return out << "stored \"" << c.stored << "\", device " << c.device;
}

class StartLanguage : public app_test::AppTest, public testing::WithParamInterface<StartCase> {};

// Creating the instance is what picks the language, so the stored code and the device language
// have to be in place before the first getInstance().
TEST_P(StartLanguage, IsTheStoredCodeOrOnTheFirstStartTheDevicesChoice) {
  const StartCase& c = GetParam();
  // A first start means that "LANG" is absent, so for "" nothing is written at all.
  if (*c.stored) settings.setStringForKey("LANG", c.stored);
  engine::DeviceLanguage::setOverride(c.device);
  // The listener has to be there before getInstance(), because the event is posted while the
  // instance is being created.
  listenForLanguageEvents();

  EXPECT_EQ(Parameters::getInstance()->language, c.language);
  // The choice is written back at once. With "XX" stored and a "pt" device the file ends up
  // holding "BR", so the unknown code does not survive the start.
  EXPECT_EQ(storedLanguageOnDisk(settings), c.language);
  EXPECT_EQ(languageEvents, 1);
}

// With nothing usable stored, the "pt" devices give BR and the others EN, even "de", although DE
// is accepted as a stored code. Stored codes are compared with their case: "en" on a "pt" device
// gives BR, where a match with EN would have given EN.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartLanguage,
    testing::Values(StartCase{"", "pt", "BR"}, StartCase{"", "pt_PT.UTF-8", "BR"},
                    StartCase{"", "en", "EN"}, StartCase{"", "ru", "EN"}, StartCase{"", "de", "EN"},
                    StartCase{"DE", "pt", "DE"}, StartCase{"EN", "pt", "EN"},
                    // A stored code the string table lacks counts as a first start.
                    StartCase{"XX", "pt", "BR"}, StartCase{"../../etc", "en", "EN"},
                    StartCase{"en", "pt", "BR"}, StartCase{"EN/../BR", "ru", "EN"}));

struct FontCase {
  const char* code;
  std::string menuFont, appFont;
};

std::ostream& operator<<(std::ostream& out, const FontCase& c) {
  return out << c.code;
}

class LanguageFonts : public app_test::AppTest, public testing::WithParamInterface<FontCase> {};

TEST_P(LanguageFonts, FollowTheScriptOfTheLanguage) {
  const FontCase& c = GetParam();
  Parameters* p = Parameters::getInstance();
  // Start from the other script, so that every row shows a change.
  p->setLanguage(c.appFont == kLatinApp ? "JP" : "EN", false);

  // For the JP row this goes from EN to JP, for the EN row from JP to EN. Without the detour a row
  // could pass on fonts left over from an earlier choice.
  p->setLanguage(c.code, false);

  EXPECT_EQ(MENU_FONT, c.menuFont);
  EXPECT_EQ(APP_FONT, c.appFont);
  EXPECT_EQ(PHOTO_FONT, kPhotoFont);
}

// An Asian code uses one file for both menu and app text. The last two rows show that a code
// without a font of its own is not refused but gets the Latin pair.
INSTANTIATE_TEST_SUITE_P(
    Codes, LanguageFonts,
    testing::Values(FontCase{"KR", "AsiatFonts/KR.ttf", "AsiatFonts/KR.ttf"},
                    FontCase{"JP", "AsiatFonts/JP.ttf", "AsiatFonts/JP.ttf"},
                    FontCase{"CH", "AsiatFonts/CH.ttf", "AsiatFonts/CH.ttf"},
                    FontCase{"BR", kLatinMenu, kLatinApp}, FontCase{"EN", kLatinMenu, kLatinApp},
                    FontCase{"jp", kLatinMenu, kLatinApp},  // codes are case-sensitive
                    FontCase{"XX", kLatinMenu, kLatinApp}));

TEST_F(LanguageTest, ChoosingStoresTheCodeAndPostsOneEventAfterwards) {
  Parameters* p = Parameters::getInstance();
  // The instance is fetched first on purpose: its creation posts an event of its own, which must
  // not be in the count below.
  listenForLanguageEvents();
  std::string seenLanguage, seenStored, seenFont;
  // The values are copied inside the listener because checks made after setLanguage() returns
  // could not tell whether the event came before or after the switch. The captured locals outlive
  // both calls that post the event.
  director->getEventDispatcher().addCustomEventListener("language", [&](engine::EventCustom*) {
    seenLanguage = Parameters::getInstance()->language;
    seenStored = settings.getStringForKey("LANG");
    seenFont = APP_FONT;
  });

  p->setLanguage("KR", false);

  EXPECT_EQ(languageEvents, 1);
  // A listener finds everything already switched.
  EXPECT_EQ(seenLanguage, "KR");
  EXPECT_EQ(seenStored, "KR");
  EXPECT_EQ(seenFont, "AsiatFonts/KR.ttf");
  EXPECT_EQ(storedLanguageOnDisk(settings), "KR");

  // setLanguage() takes a code it does not know, stores it and posts the event as usual. Such a
  // code is dropped at the next start, as the "XX" row of StartLanguage shows.
  p->setLanguage("XX", true);
  EXPECT_EQ(languageEvents, 2);
  EXPECT_EQ(p->language, "XX");
  EXPECT_EQ(p->getLanguage(), "XX");
  EXPECT_EQ(storedLanguageOnDisk(settings), "XX");
}

TEST_F(LanguageTest, TheStoredChoiceIsWhatTheNextStartUses) {
  Parameters::getInstance()->setLanguage("JP", false);
  // Dropping the instance and then the store's memory imitates a new start, so JP can come from
  // nowhere but the file. The "pt" device would give BR if the stored choice were ignored.
  Parameters::resetForTests();
  settings.reset();
  engine::DeviceLanguage::setOverride("pt");

  EXPECT_EQ(Parameters::getInstance()->language, "JP");
  EXPECT_EQ(MENU_FONT, "AsiatFonts/JP.ttf");
}

// The event is posted during creation, so the listener enters getInstance() a second time before
// the first call has returned. The instance must be reachable by then, or the inner call would
// start another creation. A null result would mean that no event came.
TEST_F(LanguageTest, AListenerMayAskForTheInstanceWhileItIsCreated) {
  Parameters* seen = nullptr;
  director->getEventDispatcher().addCustomEventListener(
      "language", [&](engine::EventCustom*) { seen = Parameters::getInstance(); });

  Parameters* created = Parameters::getInstance();

  EXPECT_EQ(seen, created);
}

}  // namespace
