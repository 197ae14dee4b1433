// The desktop's links: other apps and the maker's page open in the browser through the URL
// opener, with the addresses of the deployment settings; a computer has no companion apps.
#include <gtest/gtest.h>

#include "app/localizable_string.h"
#include "platform/platform_bridge.h"
#include "platform_test.h"

namespace {

// Calls the bridge's link functions and reads the addresses that the URL opener recorded. The
// fixture supplies its own Deployment.xml, in which openApp finds a store page by app id and
// showMoreApps finds the maker's page.
class DesktopLinks : public platform_test::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // Must be in place before the first bridge call, because the settings are read only once, at
    // their first use.
    dir.write("Deployment.xml", R"(<Deployment>
        <App set="TALVERO" id="com.glebnik.talvero" store="https://store/talvero"/>
        <Address key="MORE_APPS" url="https://apps.example/dev?hl={lang}"/>
      </Deployment>)");
  }
};

TEST_F(DesktopLinks, NoCompanionAppIsInstalledOnAComputer) {
  // The app is listed in the settings, yet being listed does not make it installed.
  EXPECT_FALSE(PlatformBridge::canOpenApp("com.glebnik.talvero"));
  EXPECT_FALSE(PlatformBridge::canOpenApp(""));
  EXPECT_TRUE(urls.getOpenedUrls().empty());
}

TEST_F(DesktopLinks, OpenAppShowsTheAppsStorePage) {
  PlatformBridge::openApp("com.glebnik.talvero");
  EXPECT_EQ(urls.getOpenedUrls(), std::vector<std::string>{"https://store/talvero"});
  std::vector<nlohmann::json> bridge = traced("bridge");
  ASSERT_EQ(bridge.size(), 2u);
  EXPECT_EQ(bridge[0]["op"], "openApp");
  EXPECT_EQ(bridge[0]["appId"], "com.glebnik.talvero");
  EXPECT_EQ(bridge[1]["outcome"], "opened");
}

TEST_F(DesktopLinks, AnUnknownAppOpensNothingAndSaysSo) {
  testing::internal::CaptureStderr();
  PlatformBridge::openApp("com.other");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "platform: No store page is known for the app \"com.other\"\n");
  EXPECT_TRUE(urls.getOpenedUrls().empty());
}

TEST_F(DesktopLinks, MoreAppsOpensTheMakersPageInTheCurrentLanguage) {
  PlatformBridge::showMoreApps();
  ASSERT_EQ(urls.getOpenedUrls().size(), 1u);
  // The language is asked for and not written in, so the test holds whichever one is current.
  const std::string lang = LocalizableString::getCurrentLang();
  EXPECT_FALSE(lang.empty());
  EXPECT_EQ(urls.getLastUrl(), "https://apps.example/dev?hl=" + lang);
}

}  // namespace
