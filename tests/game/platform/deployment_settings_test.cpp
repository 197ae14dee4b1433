// The deployment settings: which addresses are kept, what a bad file gives, and that the file
// the game ships holds every address the game asks for.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/deployment_settings.h"
#include "app/parameters.h"
#include "engine/io/file_utils.h"
#include "support/temp_dir.h"

namespace {

// Checks DeploymentSettings at three levels: the rule for a single address, the parsing of XML
// text held in memory, and the file found through the search paths of engine::FileUtils. The
// address table drives a parameterized test, and the parse tests look at the object that parse
// returns. The DeploymentFile tests use the shared instance instead, so their fixture resets it
// before and after each test and puts the search paths back. In those tests the search paths must
// be set before the first question to Parameters or getInstance, because that question loads the
// file.
struct AddressCase {
  const char* url;
  bool accepted;
  // GoogleTest finds this through the argument's type and prints the address for a failing case;
  // without it the struct would be shown as raw bytes.
  friend void PrintTo(const AddressCase& c, std::ostream* out) { *out << c.url; }
};

class DeploymentAddress : public testing::TestWithParam<AddressCase> {};

TEST_P(DeploymentAddress, KeepsOnlyTlsMailLoopbackOrPaths) {
  EXPECT_EQ(DeploymentSettings::isAcceptedAddress(GetParam().url), GetParam().accepted)
      << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, DeploymentAddress,
    testing::Values(
        AddressCase{"https://glebnik.com/privacy", true}, AddressCase{"HTTPS://glebnik.com", true},
        AddressCase{"mailto:support@glebnik.com", true},
        AddressCase{"http://127.0.0.1:8080/packs", true},
        AddressCase{"http://localhost/packs", true}, AddressCase{"http://[::1]:9000/", true},
        AddressCase{"Packs", true}, AddressCase{"http://glebnik.com", false},
        AddressCase{"http://127.0.0.1.evil.example@glebnik.com/", false},
        AddressCase{"http://localhost.glebnik.com/", false},
        AddressCase{"javascript:alert(1)", false}, AddressCase{"file:///etc/passwd", false},
        AddressCase{"https://glebnik.com/\nrm", false}));

TEST(DeploymentSettingsParse, ReadsAppsAddressesAndValues) {
  std::vector<std::string> problems;
  // Good and bad entries share one text, to show that a bad entry costs only itself and the rest
  // is still read.
  DeploymentSettings settings = DeploymentSettings::parse(
      R"(<Deployment>
           <App set="A" id="com.a" store="https://store/a"/>
           <App set="B" id="com.b" store="http://store/b"/>
           <App id="com.nameless"/>
           <Address key="MORE_APPS" url="https://apps/{lang}/x?hl={lang}"/>
           <Address key="BAD" url="ftp://x"/>
           <Value key="LIST_ID" value="a3c9e1f07b"/>
         </Deployment>)",
      &problems);
  ASSERT_NE(settings.findBySet("A"), nullptr);
  EXPECT_EQ(settings.findBySet("A")->storePage, "https://store/a");
  EXPECT_EQ(settings.findByAppId("com.a")->setName, "A");
  ASSERT_NE(settings.findBySet("B"), nullptr);
  // The app stays and only its store page is emptied, so finding an app does not mean that it has
  // a page to open.
  EXPECT_EQ(settings.findBySet("B")->storePage, "") << "plain http is dropped";
  EXPECT_EQ(settings.findByAppId(""), nullptr);
  // The language replaces the placeholder at both of its places, not just the first.
  EXPECT_EQ(settings.getAddress("MORE_APPS", "FR"), "https://apps/FR/x?hl=FR");
  // A refused address and a key that was never there give the same empty string; only the problem
  // list tells them apart.
  EXPECT_EQ(settings.getAddress("BAD"), "");
  EXPECT_EQ(settings.getAddress("ABSENT"), "");
  EXPECT_EQ(settings.getValue("LIST_ID"), "a3c9e1f07b");
  EXPECT_EQ(problems.size(), 3u);  // the http store page, the nameless app, the ftp address
  // The parsed text spans several lines, and none of its line breaks may get into a message.
  for (const std::string& line : problems)
    EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST(DeploymentSettingsParse, AMalformedFileGivesNothingAndOneProblem) {
  // Three ways to fail: text cut off inside a tag, well-formed XML with another root element, and
  // no text at all.
  for (const char* xml : {"<Deployment><App set=\"A\"", "<Other/>", ""}) {
    // A new list for each text, so the count below belongs to that text alone.
    std::vector<std::string> problems;
    DeploymentSettings settings = DeploymentSettings::parse(xml, &problems);
    EXPECT_TRUE(settings.getCompanionApps().empty()) << xml;
    EXPECT_EQ(problems.size(), 1u) << xml;
  }
}

// The file found through the search paths is read once, at the first use.
class DeploymentFile : public testing::Test {
 protected:
  // An earlier test in the same process may have loaded the settings already, and they would
  // answer in place of this test's file.
  void SetUp() override { DeploymentSettings::resetForTests(); }
  void TearDown() override {
    files.setSearchPaths(saved);
    DeploymentSettings::resetForTests();
  }
  engine::FileUtils& files = engine::FileUtils::getInstance();
  // Members are initialized in the order they are declared, so this must stay below files. It is
  // filled before the test body can change the paths.
  std::vector<std::string> saved = files.getSearchPaths();
  testing_support::TempDir dir;
};

TEST_F(DeploymentFile, IsReadOnceAndFeedsTheSetLinks) {
  dir.write("Deployment.xml",
            R"(<Deployment><App set="TALVERO" id="com.t" store="https://s/t"/></Deployment>)");
  files.setSearchPaths({dir.path().string()});
  // The flag picks the answer: true gives the app id, false the store page.
  EXPECT_EQ(Parameters::getSetLinkByName("TALVERO", true), "com.t");
  EXPECT_EQ(Parameters::getSetLinkByName("TALVERO", false), "https://s/t");
  // Set names are matched with their case.
  EXPECT_EQ(Parameters::getSetLinkByName("talvero", true), "");
  // The new file has no apps, so a second read would turn the next answer into an empty string.
  dir.write("Deployment.xml", "<Deployment/>");
  EXPECT_EQ(Parameters::getSetLinkByName("TALVERO", true), "com.t") << "read once";
}

TEST_F(DeploymentFile, AMissingFileSaysSoOnceAndAnswersEmpty) {
  files.setSearchPaths({dir.path().string()});
  // The capture spans both questions. As the output is compared whole, a second message from the
  // second question would fail the test.
  testing::internal::CaptureStderr();
  EXPECT_EQ(Parameters::getSetLinkByName("TALVERO", false), "");
  EXPECT_EQ(DeploymentSettings::getInstance().getAddress("MORE_APPS"), "");
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "deployment: Deployment.xml was not found; no outside address is available\n");
}

TEST_F(DeploymentFile, TheShippedFileHasEveryAddressTheGameUses) {
  files.setSearchPaths({GLEBNIK_BAKED_ASSETS});
  // The capture has to start before getInstance, because the load and its complaints happen inside
  // that first call.
  testing::internal::CaptureStderr();
  const DeploymentSettings& settings = DeploymentSettings::getInstance();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the shipped file reads cleanly";
  std::vector<std::string> appIds, stores;
  for (const char* set : {"TALVERO", "GRUMBEL", "VELDRAN", "PIMLOT", "QUINTAR", "GRUMBEL2"}) {
    const std::string appId = Parameters::getSetLinkByName(set, true);
    const std::string store = Parameters::getSetLinkByName(set, false);
    EXPECT_FALSE(appId.empty()) << set;
    EXPECT_EQ(store.rfind("https://", 0), 0u) << set << ": " << store;
    // Each set is compared with those before it and added afterwards, so every pair is checked
    // once and no set meets itself.
    for (const std::string& seen : appIds)
      EXPECT_NE(seen, appId) << set << " shares its app id";
    for (const std::string& seen : stores)
      EXPECT_NE(seen, store) << set << " shares its store page";
    appIds.push_back(appId);
    stores.push_back(store);
  }
  for (const char* key : {"MORE_APPS", "GAME_STORE_PAGE", "CLAY_KIT", "PRIVACY_POLICY", "WEBSITE",
                          "FACEBOOK", "YOUTUBE", "TWITTER", "NEWSLETTER_ENDPOINT"})
    EXPECT_EQ(settings.getAddress(key, "EN").rfind("https://", 0), 0u) << key;
  EXPECT_EQ(settings.getAddress("SUPPORT_MAIL").rfind("mailto:", 0), 0u);
  // The language passed in has to turn up in the result, which a shipped address without the
  // placeholder would not give.
  EXPECT_NE(settings.getAddress("MORE_APPS", "FR").find("FR"), std::string::npos);
  EXPECT_NE(settings.getAddress("NEWSLETTER_ENDPOINT").find("/subscribe/post-json"),
            std::string::npos);
  for (const char* key :
       {"SUPPORT_EMAIL", "NEWSLETTER_ACCOUNT_ID", "NEWSLETTER_LIST_ID", "ANALYTICS_DEST"})
    EXPECT_FALSE(settings.getValue(key).empty()) << key;
  // Exact lengths catch an id that was cut short or padded, which the check for emptiness above
  // would let through.
  EXPECT_EQ(settings.getValue("NEWSLETTER_ACCOUNT_ID").size(), 25u);
  EXPECT_EQ(settings.getValue("NEWSLETTER_LIST_ID").size(), 10u);
}

}  // namespace
