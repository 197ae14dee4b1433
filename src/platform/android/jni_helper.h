// JniHelper: the game's way to the Java VM. It keeps the VM the library was loaded into, hands
// every thread its JNI environment (attaching threads the VM does not know yet, and detaching
// them again when they end) and finds static methods of the host's classes.
//
// Classes are looked up through the class loader of the host's application, captured when the
// library is loaded: a thread the game started itself would otherwise only see the system's
// classes. Lookups never leave a Java exception pending.
//
// Only src/platform/android/ includes this header (and with it jni.h).
#pragma once

#include <jni.h>

struct JniMethodInfo {
  JNIEnv* env = nullptr;
  jclass classID = nullptr;  // a local reference: the caller deletes it
  jmethodID methodID = nullptr;
};

class JniHelper {
 public:
  static void setJavaVM(JavaVM* vm);
  static JavaVM* getJavaVM();

  // The calling thread's environment; null while there is no VM or the thread cannot attach.
  // A thread the VM did not know is attached under kAttachedThreadName.
  static JNIEnv* getEnv();
  static constexpr const char* kAttachedThreadName = "glebnik-native";

  // The loader through which classes are found (a global reference is kept); null goes back
  // to FindClass.
  static void setClassLoader(JNIEnv* env, jobject loader);

  // className uses slashes ("com/glebnik/game/AndroidJniInterface"). False, with no local
  // reference left and no exception pending, when the class or the method is missing.
  static bool getStaticMethodInfo(JniMethodInfo& info, const char* className,
                                  const char* methodName, const char* signature);

  // A class found through the loader, as a new local reference; null when missing.
  static jclass findClass(JNIEnv* env, const char* className);

  // Clears a pending Java exception, printing one line that says what was being done and
  // what was thrown. True when there was one.
  static bool clearException(JNIEnv* env, const char* doing);
};
