// The real JVM of the JNI tests: the installed JDK's libjvm, started once by main with checked
// JNI, the tests' Java classes on its class path and the game's library loaded into it the way
// an application loads it. Helpers read the recording Java side and the VM's own output.
#pragma once

#include <gtest/gtest.h>
#include <jni.h>

#include <string>
#include <vector>

namespace jni_test {

// Folders of the compiled Java classes (see src/platform/android/CMakeLists.txt).
std::string javaClasses(const std::string& which);  // "app", "stubs", "test", "missing"

JNIEnv* env();

// What the VM printed since the last call (checked JNI writes its warnings there).
std::string takeVmOutput();

// Exact UTF-16 → UTF-8, for comparing Java strings in assertions.
std::string utf8(jstring text);
jstring newString(const std::u16string& text);

// The recording AndroidJniInterface: its calls since the last take, "name(args) on thread".
std::vector<std::string> takeCalls();
void setAnswer(const char* field, bool value);  // canOpenAppAnswer / hasCameraAnswer
void throwOnNextCall(const char* message);
jbyteArray lastImage();  // a local reference, or null

// Calls a static method of com.glebnik.game.JniHarness; a Java exception fails the test.
void harness(const char* method, const char* signature, ...);
jobject harnessObject(const char* method, const char* signature, ...);

// A class loader over folders of classes (':' between), for pointing the game elsewhere.
jobject loaderFor(const std::string& dirs);
// Points the game's class lookups at that loader (taking the local reference), or back at the
// test class path when it is null.
void useLoader(jobject loader);

// Every test starts with the recorder cleared and ends with no Java exception pending and no
// warning of checked JNI printed.
class JniTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace jni_test
