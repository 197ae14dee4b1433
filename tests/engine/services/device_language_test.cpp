/*
 * Checks how a two-letter language code is derived, first from single locale strings, then from
 * the environment variables, then from an override that hides them. The last two parts work on
 * process-wide state, so variables are set through scoped objects and the override is cleared
 * within its test.
 */
#include "engine/services/device_language.h"

#include <gtest/gtest.h>

#include "services_test_support.h"

using engine::DeviceLanguage;
using services_test::ScopedEnv;

namespace {

struct LocaleCase {
  const char* locale;
  const char* language;
};

TEST(DeviceLanguageTest, LanguageOfALocaleString) {
  // The code is the two ASCII letters before "_", "-", ".", "@" or the end, in lower case: "ES_es"
  // gives "es". Other lengths or characters give "en", so "fil_PH" is not cut to "fi", and "ñe"
  // fails because ñ is not an ASCII letter.
  const std::vector<LocaleCase> cases = {
      {"en_US.UTF-8", "en"},
      {"pt_BR.UTF-8", "pt"},
      {"pt_PT", "pt"},
      {"ru_RU.KOI8-R", "ru"},
      {"de_DE@euro", "de"},
      {"fr", "fr"},
      {"ES_es", "es"},
      {"zh-Hans", "zh"},
      {"it.UTF-8", "it"},
      {"C", "en"},
      {"C.UTF-8", "en"},
      {"POSIX", "en"},
      {"", "en"},
      {"fil_PH", "en"},
      {"x", "en"},
      {"1a_BB", "en"},
      {"_US", "en"},
      {"ñe_ES", "en"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DeviceLanguage::fromLocale(c.locale), c.language) << '"' << c.locale << '"';
  }
}

struct EnvironmentCase {
  // nullopt stands for a variable that is not set, as opposed to one set to an empty string.
  std::optional<std::string> lcAll, lcMessages, lang;
  const char* language;
};

TEST(DeviceLanguageTest, EnvironmentPrecedenceIsLcAllThenLcMessagesThenLang) {
  using std::nullopt;
  const std::vector<EnvironmentCase> cases = {
      {"ru_RU.UTF-8", "de_DE.UTF-8", "pt_BR.UTF-8", "ru"},
      {nullopt, "de_DE.UTF-8", "pt_BR.UTF-8", "de"},
      {"", "de_DE.UTF-8", "pt_BR.UTF-8", "de"},  // an empty variable is skipped
      {nullopt, nullopt, "pt_BR.UTF-8", "pt"},
      {"", "", "pt_BR.UTF-8", "pt"},
      {"C", "de_DE.UTF-8", "pt_BR.UTF-8", "en"},  // C wins and means English
      {nullopt, "POSIX", "pt_BR.UTF-8", "en"},
      {nullopt, nullopt, nullopt, "en"},
      {nullopt, nullopt, "", "en"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lcAll.value_or("-") + " / " + c.lcMessages.value_or("-") + " / " +
                 c.lang.value_or("-"));
    // All three are controlled in each row, so the locale of the machine running the tests cannot
    // decide the result.
    ScopedEnv all("LC_ALL", c.lcAll), messages("LC_MESSAGES", c.lcMessages), lang("LANG", c.lang);
    EXPECT_EQ(DeviceLanguage::get(), c.language);
  }
}

TEST(DeviceLanguageTest, OverrideReplacesTheEnvironment) {
  // LC_ALL alone is enough, since it outranks the other two whatever they hold.
  ScopedEnv all("LC_ALL", std::string("ru_RU.UTF-8"));
  DeviceLanguage::setOverride("PT");
  EXPECT_TRUE(DeviceLanguage::hasOverride());
  EXPECT_EQ(DeviceLanguage::get(), "pt");
  DeviceLanguage::setOverride("es_MX");
  EXPECT_EQ(DeviceLanguage::get(), "es");
  // Also the cleanup: the override is static and would otherwise carry over into later tests.
  DeviceLanguage::clearOverride();
  EXPECT_FALSE(DeviceLanguage::hasOverride());
  EXPECT_EQ(DeviceLanguage::get(), "ru");
}

}  // namespace
