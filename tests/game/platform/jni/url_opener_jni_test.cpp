// The engine's URL opener inside the game's library, loaded into a real JVM the way the phone
// loads it: what the info scene and the settings panel open reaches the Java side's "openUrl"
// once and unchanged, what the opener refuses never reaches Java, and a Java side that throws
// or lacks the method costs one line and no crash.
#include "engine/services/url_opener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "jvm.h"

namespace {

using jni_test::env;
using jni_test::takeCalls;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The opener is a singleton shared by all tests in the process, so its history is cleared both
// before and after each one.
class UrlOpenerJniTest : public jni_test::JniTest {
 protected:
  void SetUp() override {
    JniTest::SetUp();
    opener.clearHistory();
    opener.setLaunchEnabled(true);
  }
  void TearDown() override {
    // The last test swaps the class loader; resetting it here keeps the swap from reaching the
    // next test, however this one ends.
    jni_test::useLoader(nullptr);
    opener.clearHistory();
    JniTest::TearDown();
  }

  engine::UrlOpener& opener = engine::UrlOpener::getInstance();
};

size_t lineCount(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(UrlOpenerJniTest, AnAcceptedAddressReachesJavasOpenUrlOnceAndUnchanged) {
  ASSERT_TRUE(opener.hasLauncher()) << "loading the library did not hand addresses to Java";
  // Upper-case schemes, shell characters and non-ASCII text must all arrive as they were given.
  // The hedgehog emoji lies outside the 16-bit range: four bytes in UTF-8 but a surrogate pair in
  // Java, which JNI's modified UTF-8 encodes differently, so a naive conversion would garble it.
  const std::vector<std::string> addresses = {
      "https://glebnik.test/",
      "mailto:help@glebnik.test?subject=GLEBNIK%20support",
      "https://glebnik.test/privacy?lang=BR&v=2#top",
      "HTTP://GLEBNIK.TEST/Ёжик/🦔",
      "https://glebnik.test/?q=a;b|c$(d)`e`'f\"g h",
  };
  for (const std::string& url : addresses) {
    SCOPED_TRACE(url);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(opener.open(url));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_THAT(takeCalls(), ElementsAre("openUrl(\"" + url + "\") on main"));
  }
}

TEST_F(UrlOpenerJniTest, ARefusedAddressNeverReachesJava) {
  // The explicit length 28 keeps what follows the NUL: 21 characters of address, the NUL and the 6
  // of "hidden".
  const std::vector<std::string> refused = {
      "javascript:alert(document.cookie)",
      "intent:#Intent;action=android.settings.SETTINGS;end",
      "file:///data/data/com.glebnik.game/shared_prefs/settings.xml",
      "content://media/external/images/media/1",
      "https://glebnik.test/\nhttps://elsewhere.test/",
      "mailto:help@glebnik.test\r\nBcc: everyone@elsewhere.test",
      std::string("https://glebnik.test/\0hidden", 28),
      "",
  };
  for (const std::string& url : refused) {
    SCOPED_TRACE(url);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(opener.open(url));
    EXPECT_EQ(lineCount(::testing::internal::GetCapturedStderr()), 1u);
    EXPECT_THAT(takeCalls(), IsEmpty());
  }
  // A refused address is not recorded as opened either.
  EXPECT_THAT(opener.getOpenedUrls(), IsEmpty());
}

TEST_F(UrlOpenerJniTest, AJavaSideThatThrowsOrLacksOpenUrlCostsOneLine) {
  jni_test::throwOnNextCall("no browser on this phone");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(opener.open("https://glebnik.test/"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "JNI: openUrl threw java.lang.IllegalStateException: no browser on this phone\n");
  EXPECT_FALSE(env()->ExceptionCheck());
  // The call was recorded although it threw, so the failure came from Java and not from a refusal
  // beforehand.
  EXPECT_THAT(takeCalls(), ElementsAre(R"(openUrl("https://glebnik.test/") on main)"));

  // Here the lookup itself fails, with a different message and no Java call.
  jni_test::useLoader(jni_test::loaderFor(jni_test::javaClasses("missing")));
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(opener.open("mailto:help@glebnik.test"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "JNI: openUrl: Can't find JNI method\n");
  EXPECT_FALSE(env()->ExceptionCheck());

  // With the usual loader back, the same address opens, so neither failure left the opener
  // disabled.
  jni_test::useLoader(nullptr);
  EXPECT_TRUE(opener.open("mailto:help@glebnik.test"));
  EXPECT_THAT(takeCalls(), ElementsAre(R"(openUrl("mailto:help@glebnik.test") on main)"));
}

}  // namespace
