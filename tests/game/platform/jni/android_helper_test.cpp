// The game's calls of the Java side, against the recording AndroidJniInterface in a real JVM:
// names, signatures and values as Java receives them, the answers, exceptions thrown by Java,
// missing methods, arrays that cannot be made and the local references each call leaves.
#include "platform/android/android_helper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "jvm.h"
#include "platform/android/jni_helper.h"

namespace {

using jni_test::env;
using jni_test::takeCalls;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class AndroidHelperTest : public jni_test::JniTest {
 protected:
  void TearDown() override {
    useLoader(nullptr);  // back to the application's classes
    JniTest::TearDown();
  }
  static void useLoader(jobject loader) { jni_test::useLoader(loader); }
};

const unsigned char kImage[] = {0x89, 'P', 'N', 'G', 0x00};

struct CallCase {
  const char* name;
  std::function<void()> call;
  const char* received;
};

// Every function once, with what the Java side must see. Quoted strings are Java strings;
// null is a null reference.
const std::vector<CallCase>& everyCall() {
  static const std::vector<CallCase> cases = {
      {"canOpenApp", [] { AndroidHelper::canOpenApp("com.glebnik.pimlot"); },
       R"(canOpenApp("com.glebnik.pimlot") on main)"},
      {"openApp", [] { AndroidHelper::openApp("com.glebnik.talvero"); },
       R"(openApp("com.glebnik.talvero") on main)"},
      {"showMoreApps", [] { AndroidHelper::showMoreApps("FR"); }, R"(showMoreApps("FR") on main)"},
      {"savePhotoToGallery", [] { AndroidHelper::savePhotoToGallery(kImage, sizeof kImage); },
       "saveImageToGallery(byte[5], 5) on main"},
      {"sharePhoto, UTF-8 text",
       [] { AndroidHelper::sharePhoto("/data/files/tobrik.png", "Ёжик from Zoë ☺ 🦔"); },
       R"(shareImage("/data/files/tobrik.png", "Ёжик from Zoë ☺ 🦔") on main)"},
      {"showParentControl with a url",
       [] { AndroidHelper::showParentControl("https://example.org/privacy?a=1&b=2", "DE"); },
       R"(showParentControl("https://example.org/privacy?a=1&b=2", "DE") on main)"},
      {"showParentControl with an empty url", [] { AndroidHelper::showParentControl("", "EN"); },
       R"(showParentControl(null, "EN") on main)"},
      {"loadLang", [] { AndroidHelper::loadLang("IT"); }, R"(loadLang("IT") on main)"},
      {"loadChar", [] { AndroidHelper::loadChar("Hedgehog"); },
       R"(loadCharacter("Hedgehog") on main)"},
      {"openUrl, UTF-8 address",
       [] { AndroidHelper::openUrl("https://glebnik.test/Ёжик?a=1&b=🦔"); },
       R"(openUrl("https://glebnik.test/Ёжик?a=1&b=🦔") on main)"},
      {"openCamera", [] { AndroidHelper::dispatchJniCall("openCamera"); },
       R"(handleJniCall("openCamera") on main)"},
      {"prepareResources", [] { AndroidHelper::dispatchJniCall("prepareResources"); },
       R"(handleJniCall("prepareResources") on main)"},
      {"hasCamera", [] { AndroidHelper::dispatchBoolJniCall("hasCamera"); },
       R"(handleBoolJniCall("hasCamera") on main)"},
  };
  return cases;
}

TEST_F(AndroidHelperTest, EachCallReachesItsJavaMethodWithItsValuesOnTheCallingThread) {
  for (const CallCase& c : everyCall()) {
    SCOPED_TRACE(c.name);
    c.call();
    EXPECT_THAT(takeCalls(), ElementsAre(c.received));
  }
}

TEST_F(AndroidHelperTest, BooleanAnswersComeBackAsJavaGaveThem) {
  for (bool answer : {true, false}) {
    SCOPED_TRACE(answer);
    jni_test::setAnswer("canOpenAppAnswer", answer);
    jni_test::setAnswer("hasCameraAnswer", answer);
    EXPECT_EQ(AndroidHelper::canOpenApp("com.glebnik.grumbel"), answer);
    EXPECT_EQ(AndroidHelper::dispatchBoolJniCall("hasCamera"), answer);
  }
}

TEST_F(AndroidHelperTest, TheGalleryGetsItsOwnCopyOfExactlyCountBytes) {
  std::vector<unsigned char> bytes = {10, 20, 30, 40, 50, 60};
  AndroidHelper::savePhotoToGallery(bytes.data(), 4);
  bytes.assign(bytes.size(), 0xEE);  // the game reuses its buffer at once

  jbyteArray image = jni_test::lastImage();
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(env()->GetArrayLength(image), 4);
  jbyte got[4];
  env()->GetByteArrayRegion(image, 0, 4, got);
  EXPECT_THAT(got, ElementsAre(10, 20, 30, 40));
  env()->DeleteLocalRef(image);
  EXPECT_THAT(takeCalls(), ElementsAre("saveImageToGallery(byte[4], 4) on main"));

  AndroidHelper::savePhotoToGallery(nullptr, 0);
  EXPECT_THAT(takeCalls(), ElementsAre("saveImageToGallery(byte[0], 0) on main"));
}

TEST_F(AndroidHelperTest, AnImageThatNoJavaArrayCanHoldIsSkippedWithOneLine) {
  // 200 MiB against a 64 MiB heap: the array cannot be made. The buffer is never read, so
  // its pages are never touched.
  const unsigned long big = 200ul << 20;
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[big]);
  ::testing::internal::CaptureStderr();
  AndroidHelper::savePhotoToGallery(buffer.get(), big);
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(said, HasSubstr("OutOfMemoryError"));
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_THAT(takeCalls(), IsEmpty());

  ::testing::internal::CaptureStderr();
  AndroidHelper::savePhotoToGallery(nullptr, 4);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "JNI: saveImageToGallery: 4 bytes asked of no image\n");
  EXPECT_THAT(takeCalls(), IsEmpty());

  ::testing::internal::CaptureStderr();
  AndroidHelper::savePhotoToGallery(buffer.get(), static_cast<unsigned long>(INT_MAX) + 1);
  said = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(said, HasSubstr("do not fit a Java array"));
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_THAT(takeCalls(), IsEmpty());
}

TEST_F(AndroidHelperTest, AnExceptionThrownByJavaIsClearedWithOneLine) {
  jni_test::setAnswer("canOpenAppAnswer", true);
  jni_test::throwOnNextCall("the store is not there");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(AndroidHelper::canOpenApp("com.glebnik.veldran"));
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said,
            "JNI: canOpenApp threw java.lang.IllegalStateException: the store is not there\n");
  EXPECT_FALSE(env()->ExceptionCheck());

  jni_test::throwOnNextCall("two\nlines");
  ::testing::internal::CaptureStderr();
  AndroidHelper::openApp("com.glebnik.veldran");
  said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "JNI: openApp threw java.lang.IllegalStateException: two lines\n");

  AndroidHelper::openApp("com.glebnik.quintar");  // the next call works as ever
  EXPECT_THAT(takeCalls(), ElementsAre(R"(canOpenApp("com.glebnik.veldran") on main)",
                                       R"(openApp("com.glebnik.veldran") on main)",
                                       R"(openApp("com.glebnik.quintar") on main)"));
}

TEST_F(AndroidHelperTest, AMissingMethodOrClassThrowsCantFindJniMethod) {
  useLoader(jni_test::loaderFor(jni_test::javaClasses("missing")));
  const std::vector<std::pair<const char*, std::function<void()>>> missing = {
      {"absent method", [] { AndroidHelper::loadLang("FR"); }},
      {"absent method", [] { AndroidHelper::savePhotoToGallery(kImage, sizeof kImage); }},
      {"wrong signature", [] { AndroidHelper::canOpenApp("com.glebnik.pimlot"); }},
      {"absent bool method", [] { AndroidHelper::dispatchBoolJniCall("hasCamera"); }},
  };
  for (const auto& [what, call] : missing) {
    SCOPED_TRACE(what);
    try {
      call();
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Can't find JNI method");
    }
    EXPECT_FALSE(env()->ExceptionCheck());
  }
  EXPECT_NO_THROW(AndroidHelper::openApp("com.glebnik.pimlot"));  // present there

  // A Java side without the class at all.
  useLoader(jni_test::loaderFor(jni_test::javaClasses("stubs")));
  EXPECT_THROW(AndroidHelper::openApp("com.glebnik.pimlot"), std::runtime_error);
  EXPECT_FALSE(env()->ExceptionCheck());

  useLoader(nullptr);
  AndroidHelper::loadLang("FR");
  EXPECT_THAT(takeCalls(), ElementsAre(R"(loadLang("FR") on main)"));
}

// The engine's own threads are unknown to the VM: a call from one attaches it for the call's
// sake, and it is detached when it ends (a thread left attached keeps the VM from closing).
TEST_F(AndroidHelperTest, AThreadTheVmDidNotKnowIsAttachedAndDetachedWhenItEnds) {
  std::thread engineThread([] { AndroidHelper::showMoreApps("KR"); });
  engineThread.join();
  EXPECT_THAT(takeCalls(), ElementsAre(R"(showMoreApps("KR") on glebnik-native)"));

  jclass harness = env()->FindClass("com/glebnik/game/JniHarness");
  jstring name = env()->NewStringUTF(JniHelper::kAttachedThreadName);
  const jint live = env()->CallStaticIntMethod(
      harness, env()->GetStaticMethodID(harness, "liveThreads", "(Ljava/lang/String;)I"), name);
  EXPECT_FALSE(env()->ExceptionCheck());
  EXPECT_EQ(live, 0);
  env()->DeleteLocalRef(name);
  env()->DeleteLocalRef(harness);
}

// Checked JNI warns once the live local references of a frame pass its capacity plus 32; in
// a frame of capacity 1, forty calls that each kept one reference would be reported.
TEST_F(AndroidHelperTest, CallsLeaveNoLocalReferenceBehind) {
  ASSERT_EQ(env()->PushLocalFrame(1), 0);
  for (int i = 0; i < 40; ++i)
    env()->NewStringUTF("kept");
  env()->PopLocalFrame(nullptr);
  ASSERT_THAT(jni_test::takeVmOutput(), HasSubstr("exceeds capacity"))
      << "checked JNI does not count local references here, so this test proves nothing";

  ASSERT_EQ(env()->PushLocalFrame(1), 0);
  for (int i = 0; i < 40; ++i)
    for (const CallCase& c : everyCall())
      c.call();
  env()->PopLocalFrame(nullptr);
  EXPECT_EQ(jni_test::takeVmOutput(), "");
  EXPECT_EQ(takeCalls().size(), 40 * everyCall().size());
}

}  // namespace
