/*
 * Runs googletest inside a process that hosts one JVM, and wraps the JNI calls the tests need.
 * Control goes from main to runAll, which creates the VM, has the Java harness load the game's
 * library, and only then runs the tests. The helpers reach Java through env(), so they need that
 * VM and an attached thread. VM messages are gathered in one shared string by a print hook;
 * JniTest empties it before a test and searches it for warnings afterwards.
 */
#include "jvm.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "engine/nodes/text_field_utf8.h"
#include "platform/android/jni_helper.h"

namespace jni_test {
namespace {

JavaVM* vm = nullptr;
// Guards vmOutput, because a VM thread may print while the test thread takes the text.
std::mutex outputMutex;
std::string vmOutput;

// Stands in for the VM's vfprintf. Text beyond 4095 characters is cut from the stored copy, while
// the returned count is still the full length that vsnprintf reports.
jint JNICALL captureOutput(FILE*, const char* format, va_list args) {
  char line[4096];
  const int n = std::vsnprintf(line, sizeof line, format, args);
  std::lock_guard lock(outputMutex);
  vmOutput += line;
  return n;
}

// The caller owns the local reference returned. A failed lookup leaves a Java exception pending,
// and few JNI calls are allowed in that state, so it is printed and cleared before the failure is
// recorded.
jclass findClass(const char* name) {
  jclass found = env()->FindClass(name);
  if (!found) {
    env()->ExceptionDescribe();
    env()->ExceptionClear();
    ADD_FAILURE() << "class " << name << " missing from the test class path";
  }
  return found;
}

// Belongs right after a call into Java, before its result is used. True means that an exception
// was cleared and the result must be dropped.
bool failOnException(const char* doing) {
  if (!env()->ExceptionCheck()) return false;
  env()->ExceptionDescribe();
  env()->ExceptionClear();
  ADD_FAILURE() << "Java exception in " << doing;
  return true;
}

const char* kDouble = "com/glebnik/game/AndroidJniInterface";
const char* kHarness = "com/glebnik/game/JniHarness";

}  // namespace

std::string javaClasses(const std::string& which) {
  return std::string(GLEBNIK_JAVA_OUT) + "/" + which;
}

// Asks the VM each time because a JNIEnv is valid only on its own thread. A thread that is not
// attached gets null.
JNIEnv* env() {
  JNIEnv* e = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6) != JNI_OK) return nullptr;
  return e;
}

std::string takeVmOutput() {
  std::lock_guard lock(outputMutex);
  std::string taken;
  // Swapping under the lock reads and empties the text in one step, so a message printed meanwhile
  // goes to the next take and is not lost.
  taken.swap(vmOutput);
  return taken;
}

std::string utf8(jstring text) {
  // A marker instead of an empty string lets assertions tell a null reference from an empty Java
  // string.
  if (!text) return "<null>";
  const jsize n = env()->GetStringLength(text);
  std::vector<jchar> units(static_cast<size_t>(n));
  env()->GetStringRegion(text, 0, n, units.data());
  std::string out;
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t cp = units[i];
    // Joins a surrogate pair and skips its second unit: D83E DD94 gives 0x10000 + (0x3E << 10) +
    // 0x194 = 0x1F994. A high surrogate in the last place has no partner to read and is passed on
    // as it is.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units.size())
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
    engine::utf8::append(out, cp);
  }
  return out;
}

jstring newString(const std::u16string& text) {
  return env()->NewString(reinterpret_cast<const jchar*>(text.data()),
                          static_cast<jsize>(text.size()));
}

std::vector<std::string> takeCalls() {
  std::vector<std::string> calls;
  jclass cls = findClass(kDouble);
  jmethodID take = env()->GetStaticMethodID(cls, "takeCalls", "()[Ljava/lang/String;");
  auto array = static_cast<jobjectArray>(env()->CallStaticObjectMethod(cls, take));
  if (!failOnException("takeCalls")) {
    for (jsize i = 0; i < env()->GetArrayLength(array); ++i) {
      auto s = static_cast<jstring>(env()->GetObjectArrayElement(array, i));
      calls.push_back(utf8(s));
      // Freed inside the loop so that a long list does not pile up local references. Checked JNI
      // warns when their number passes the planned capacity, and TearDown turns such a warning
      // into a failure.
      env()->DeleteLocalRef(s);
    }
    env()->DeleteLocalRef(array);
  }
  env()->DeleteLocalRef(cls);
  return calls;
}

void setAnswer(const char* field, bool value) {
  jclass cls = findClass(kDouble);
  env()->SetStaticBooleanField(cls, env()->GetStaticFieldID(cls, field, "Z"), value);
  env()->DeleteLocalRef(cls);
}

// Nothing is thrown here: the exception object is only built and left in the throwNext field of
// the Java double.
void throwOnNextCall(const char* message) {
  jclass cls = findClass(kDouble);
  jclass rte = findClass("java/lang/IllegalStateException");
  jstring text = env()->NewStringUTF(message);
  jobject thrown =
      env()->NewObject(rte, env()->GetMethodID(rte, "<init>", "(Ljava/lang/String;)V"), text);
  env()->SetStaticObjectField(
      cls, env()->GetStaticFieldID(cls, "throwNext", "Ljava/lang/RuntimeException;"), thrown);
  for (jobject ref :
       {static_cast<jobject>(cls), static_cast<jobject>(rte), static_cast<jobject>(text), thrown})
    env()->DeleteLocalRef(ref);
}

jbyteArray lastImage() {
  jclass cls = findClass(kDouble);
  auto image = static_cast<jbyteArray>(
      env()->GetStaticObjectField(cls, env()->GetStaticFieldID(cls, "lastImage", "[B")));
  env()->DeleteLocalRef(cls);
  return image;
}

// The compiler cannot check the variable arguments against the signature, so callers cast numbers
// to the JNI type it names, such as jint for I.
void harness(const char* method, const char* signature, ...) {
  jclass cls = findClass(kHarness);
  jmethodID id = env()->GetStaticMethodID(cls, method, signature);
  ASSERT_NE(id, nullptr) << method;
  va_list args;
  va_start(args, signature);
  env()->CallStaticVoidMethodV(cls, id, args);
  va_end(args);
  failOnException(method);
  env()->DeleteLocalRef(cls);
}

jobject harnessObject(const char* method, const char* signature, ...) {
  jclass cls = findClass(kHarness);
  jmethodID id = env()->GetStaticMethodID(cls, method, signature);
  va_list args;
  va_start(args, signature);
  // ASSERT_NE cannot be used in a function that returns a value, so a missing method gives null
  // here. Its NoSuchMethodError is still pending and is reported by failOnException below.
  jobject result = id ? env()->CallStaticObjectMethodV(cls, id, args) : nullptr;
  va_end(args);
  if (failOnException(method)) result = nullptr;
  env()->DeleteLocalRef(cls);
  return result;
}

jobject loaderFor(const std::string& dirs) {
  jstring text = env()->NewStringUTF(dirs.c_str());
  jobject loader = harnessObject("loaderFor", "(Ljava/lang/String;)Ljava/lang/ClassLoader;", text);
  env()->DeleteLocalRef(text);
  return loader;
}

void useLoader(jobject loader) {
  if (!loader) {
    jclass harnessClass = findClass(kHarness);
    jclass classClass = findClass("java/lang/Class");
    // The class reference is itself an object of java.lang.Class, so getClassLoader is called on
    // it to get the loader that defined the harness.
    loader = env()->CallObjectMethod(harnessClass, env()->GetMethodID(classClass, "getClassLoader",
                                                                      "()Ljava/lang/ClassLoader;"));
    failOnException("getClassLoader");
    env()->DeleteLocalRef(harnessClass);
    env()->DeleteLocalRef(classClass);
  }
  JniHelper::setClassLoader(env(), loader);
  // Deleted whether it was passed in or looked up above, so the caller must not use its reference
  // after this call.
  env()->DeleteLocalRef(loader);
}

void JniTest::SetUp() {
  jclass cls = findClass(kDouble);
  env()->CallStaticVoidMethod(cls, env()->GetStaticMethodID(cls, "reset", "()V"));
  failOnException("reset");
  env()->DeleteLocalRef(cls);
  // Throws away what was printed before the test body, so that a test answers only for its own
  // warnings.
  takeVmOutput();
}

void JniTest::TearDown() {
  EXPECT_FALSE(env()->ExceptionCheck()) << "a Java exception was left pending";
  // Cleared even after the check has failed, so that one test's exception does not break the next
  // one.
  env()->ExceptionClear();
  const std::string output = takeVmOutput();
  EXPECT_EQ(output.find("WARNING"), std::string::npos) << "checked JNI said:\n" << output;
}

// Starts the VM, loads the game's library through the harness, runs the tests.
int runAll(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();  // ctest's discovery: no VM
  // The options keep a pointer into this string, so it has to live until the VM has been created.
  std::string classPath = "-Djava.class.path=" + javaClasses("test");
  JavaVMOption options[] = {
      {const_cast<char*>(classPath.c_str()), nullptr},
      {const_cast<char*>("-Xcheck:jni"), nullptr},
      // Small, so that a byte array the size of a big photo cannot be allocated.
      {const_cast<char*>("-Xmx64m"), nullptr},
      {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&captureOutput)},
  };
  JavaVMInitArgs init{};
  init.version = JNI_VERSION_1_8;
  init.nOptions = sizeof options / sizeof options[0];
  init.options = options;
  init.ignoreUnrecognized = JNI_FALSE;
  JNIEnv* e = nullptr;
  if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&e), &init) != JNI_OK) {
    std::fprintf(stderr, "jni_tests: the JVM did not start\n");
    return 1;
  }
  jclass cls = e->FindClass(kHarness);
  jmethodID load =
      cls ? e->GetStaticMethodID(cls, "loadLibrary", "(Ljava/lang/String;)V") : nullptr;
  jstring library = e->NewStringUTF(GLEBNIK_JNI_LIBRARY);
  if (load) e->CallStaticVoidMethod(cls, load, library);
  // A missing class or method leaves load null, and a library that fails to load leaves an
  // exception. Both end the run before a test starts.
  if (!load || e->ExceptionCheck()) {
    e->ExceptionDescribe();
    std::fprintf(stderr, "jni_tests: %s did not load\n", GLEBNIK_JNI_LIBRARY);
    return 1;
  }
  e->DeleteLocalRef(library);
  e->DeleteLocalRef(cls);
  const int result = RUN_ALL_TESTS();
  // Waits for the remaining non-daemon Java threads, so one left running by a test would keep the
  // process from ending.
  vm->DestroyJavaVM();
  return result;
}

}  // namespace jni_test

// Under the sanitizers: the VM keeps its own SIGSEGV handler (it takes faults on purpose, for
// null checks and safepoints), and memory the VM holds for its whole life is not a leak of ours.
extern "C" const char* __asan_default_options() {
  return "handle_segv=0:allow_user_segv_handler=1";
}
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libjvm.so\n";
}

int main(int argc, char** argv) {
  return jni_test::runAll(argc, argv);
}
