// PlatformBridge built over the Java side: what each operation hands to AndroidJniInterface
// (the language code added where the contract asks), and the device's own Java classes
// checked against the same contract.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "platform/android/android_helper.h"
#include "platform/android/jni_helper.h"

namespace {

using jni_test::env;
using jni_test::takeCalls;
using ::testing::ElementsAre;

class PlatformBridgeJniTest : public jni_test::GameJniTest {};

TEST_F(PlatformBridgeJniTest, EachOperationReachesJavaWithTheLanguageWhereAsked) {
  // DE differs from the EN that the gate test below gets without setting a language, so a
  // hard-wired default would show up here.
  Parameters::getInstance()->setLanguage("DE", false);
  unsigned char image[] = {1, 2, 3};
  // The received field is the whole line the Java side records for a call: method, arguments and
  // the thread it arrived on.
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* received;
  };
  // An empty address and a gate with an action both reach Java as a null address, so Java is given
  // nothing to open. The image is captured by reference, which works because it outlives the list.
  const std::vector<Case> cases = {
      {"canOpenApp", [] { PlatformBridge::canOpenApp("com.glebnik.pimlot"); },
       R"(canOpenApp("com.glebnik.pimlot") on main)"},
      {"openApp", [] { PlatformBridge::openApp("com.glebnik.pimlot"); },
       R"(openApp("com.glebnik.pimlot") on main)"},
      {"openCamera", [] { PlatformBridge::openCamera(); },
       R"(handleJniCall("openCamera") on main)"},
      {"canCamera", [] { PlatformBridge::canCamera(); },
       R"(handleBoolJniCall("hasCamera") on main)"},
      {"showMoreApps", [] { PlatformBridge::showMoreApps(); }, R"(showMoreApps("DE") on main)"},
      {"saveToGallery", [&] { PlatformBridge::saveToGallery(image, sizeof image); },
       "saveImageToGallery(byte[3], 3) on main"},
      {"sharePhoto", [] { PlatformBridge::sharePhoto("/w/tobrik.png", "Unser Igel"); },
       R"(shareImage("/w/tobrik.png", "Unser Igel") on main)"},
      {"gate with url", [] { PlatformBridge::showParentControl(std::string("https://x.org/")); },
       R"(showParentControl("https://x.org/", "DE") on main)"},
      {"gate with empty url", [] { PlatformBridge::showParentControl(std::string()); },
       R"(showParentControl(null, "DE") on main)"},
      {"gate with action", [] { PlatformBridge::showParentControl([] {}); },
       R"(showParentControl(null, "DE") on main)"},
      {"prepareResources", [] { PlatformBridge::prepareResources(); },
       R"(handleJniCall("prepareResources") on main)"},
      {"loadLang", [] { PlatformBridge::loadLang("SE"); }, R"(loadLang("SE") on main)"},
      {"loadChar", [] { PlatformBridge::loadChar("Parrot"); },
       R"(loadCharacter("Parrot") on main)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.call();
    // ElementsAre with one element also fails on a second call. Taking the calls empties the
    // record, so each case sees only its own.
    EXPECT_THAT(takeCalls(), ElementsAre(c.received));
  }
}

// Both answers are tried, so a bridge that returned a constant would fail one of the rounds.
TEST_F(PlatformBridgeJniTest, CameraAndAppAnswersPassThrough) {
  for (bool answer : {true, false}) {
    jni_test::setAnswer("canOpenAppAnswer", answer);
    jni_test::setAnswer("hasCameraAnswer", answer);
    EXPECT_EQ(PlatformBridge::canOpenApp("com.glebnik.talvero"), answer);
    EXPECT_EQ(PlatformBridge::canCamera(), answer);
  }
}

// The gate's address is opened by Java itself once the gate is passed: what the engine's URL
// opener refuses costs one line here and never reaches Java, gate and all; the store of a gate
// with an action waiting is left alone.
TEST_F(PlatformBridgeJniTest, AGateAddressTheUrlOpenerRefusesNeverReachesJava) {
  int runs = 0;
  PlatformBridge::parentControlCallback = [&runs] { ++runs; };
  // The refused addresses have a scheme other than the web's or mail's, no scheme at all, or a
  // control character: newline, NUL or DEL. The NUL is appended as a char because a plain literal
  // would end the string there and lose the rest.
  const std::vector<std::string> refused = {
      "javascript:alert(1)",
      "file:///data/data/com.glebnik.game/shared_prefs/settings.xml",
      "intent://scan/#Intent;scheme=zxing;end",
      "market://details?id=com.glebnik.pimlot",
      "glebnik.com/clay-kit",
      "https://glebnik.com/clay-kit\nhttps://elsewhere.example/",
      std::string("https://glebnik.com/") + '\0' + "evil",
      "https://glebnik.com/\x7f",
  };
  for (const std::string& url : refused) {
    SCOPED_TRACE(url);
    ::testing::internal::CaptureStderr();
    PlatformBridge::showParentControl(url);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // One newline exactly, even for the address that contains one itself, so the message cannot
    // print that address raw.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("Refusing to open the address"), std::string::npos) << err;
    EXPECT_THAT(takeCalls(), ::testing::IsEmpty());
  }
  // Accepted schemes in any case still reach Java unchanged.
  for (const std::string& url :
       {std::string("HTTPS://glebnik.com/Ёжик?a=1&b=2"), std::string("mailto:help@glebnik.com")}) {
    PlatformBridge::showParentControl(url);
    EXPECT_THAT(takeCalls(), ElementsAre("showParentControl(\"" + url + "\", \"EN\") on main"));
  }
  // Two frames give a wrongly scheduled callback time to run. The count of 0 and the callback
  // still being set show that these gates neither ran the waiting action nor dropped it.
  frames(2);
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(PlatformBridge::parentControlCallback);
}

// The device's AndroidJniInterface (compiled against the Android stand-ins) has every method
// the game looks up, with the very signature it looks it up by.
TEST_F(PlatformBridgeJniTest, TheDevicesJavaSideHasEveryMethodOfTheContract) {
  jobject loader =
      jni_test::loaderFor(jni_test::javaClasses("app") + ":" + jni_test::javaClasses("stubs"));
  ASSERT_NE(loader, nullptr);
  // From here on lookups go through this loader instead of the tests' usual Java side, until the
  // nullptr at the end puts that back.
  jni_test::useLoader(loader);
  // JNI signatures include the return type: "([BI)V" takes a byte array and an int and returns
  // nothing, while a final Z returns a boolean. A changed return type on the Java side therefore
  // breaks the lookup just as a renamed method does.
  const std::vector<std::pair<const char*, const char*>> contract = {
      {"canOpenApp", "(Ljava/lang/String;)Z"},
      {"openApp", "(Ljava/lang/String;)V"},
      {"handleJniCall", "(Ljava/lang/String;)V"},
      {"handleBoolJniCall", "(Ljava/lang/String;)Z"},
      {"showMoreApps", "(Ljava/lang/String;)V"},
      {"saveImageToGallery", "([BI)V"},
      {"shareImage", "(Ljava/lang/String;Ljava/lang/String;)V"},
      {"showParentControl", "(Ljava/lang/String;Ljava/lang/String;)V"},
      {"loadLang", "(Ljava/lang/String;)V"},
      {"loadCharacter", "(Ljava/lang/String;)V"},
      {"openUrl", "(Ljava/lang/String;)V"},
  };
  for (const auto& [method, signature] : contract) {
    SCOPED_TRACE(method);
    JniMethodInfo info;
    ASSERT_TRUE(JniHelper::getStaticMethodInfo(info, AndroidHelper::kJavaClass, method, signature));
    // A successful lookup leaves a local reference to the class in info, and the caller has to
    // delete it.
    env()->DeleteLocalRef(info.classID);
  }
  // The counter-check: canOpenApp exists but returns a boolean, so asking for V must fail. Without
  // it, a lookup that accepted everything would pass the loop above.
  JniMethodInfo wrong;
  EXPECT_FALSE(JniHelper::getStaticMethodInfo(wrong, AndroidHelper::kJavaClass, "canOpenApp",
                                              "(Ljava/lang/String;)V"));

  // The class is only looked up by name here; its methods are not checked.
  jclass natives = JniHelper::findClass(env(), "com/glebnik/game/GameJniInterface");
  ASSERT_NE(natives, nullptr);
  env()->DeleteLocalRef(natives);

  jni_test::useLoader(nullptr);
}

}  // namespace
