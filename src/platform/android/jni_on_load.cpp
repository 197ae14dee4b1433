// The entry the VM calls when System.loadLibrary loads the game: keeps the VM and the class
// loader of the application's classes (the loader of the class that loaded the library is the
// one FindClass sees here, and only here), and has the engine open web and mail addresses
// through the Java side, since a phone has no program to hand them to.
#include <jni.h>

#include <stdexcept>
#include <string>

#include "engine/core/log.h"
#include "engine/services/url_opener.h"
#include "platform/android/android_helper.h"
#include "platform/android/jni_helper.h"

namespace {

// A Java side without "openUrl" must not end the game at a child's tap on a link: the tap
// then opens nothing and says so on one line.
bool openThroughJava(const std::string& url) {
  try {
    return AndroidHelper::openUrl(url);
  } catch (const std::runtime_error& e) {
    engine::Log::diagnostic("JNI", std::string("openUrl: ") + e.what());
    return false;
  }
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
  JniHelper::setJavaVM(vm);
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
  jclass helper = env->FindClass(AndroidHelper::kJavaClass);
  if (env->ExceptionCheck()) env->ExceptionClear();
  if (helper) {
    jclass classClass = env->FindClass("java/lang/Class");
    jmethodID getLoader =
        env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
    jobject loader = env->CallObjectMethod(helper, getLoader);
    if (env->ExceptionCheck()) env->ExceptionClear();
    JniHelper::setClassLoader(env, loader);
    if (loader) env->DeleteLocalRef(loader);
    env->DeleteLocalRef(classClass);
    env->DeleteLocalRef(helper);
  }
  engine::UrlOpener::getInstance().setLauncher(openThroughJava);
  return JNI_VERSION_1_6;
}
