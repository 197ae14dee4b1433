/*
 * Gives native code a JNIEnv for the current thread, resolves Java classes and static methods, and
 * turns Java exceptions into diagnostic lines. The VM has to be stored first, since every lookup
 * starts from getEnv, which yields null without it. A class loader may be stored as well, because
 * FindClass on a natively attached thread sees only the system's classes.
 */
#include "platform/android/jni_helper.h"

#include <atomic>
#include <mutex>
#include <string>

#include "engine/core/log.h"

namespace {

std::atomic<JavaVM*> javaVM{nullptr};

// Guards the loader and its method ID as a pair, so a reader cannot combine an old one with a new
// one.
std::mutex loaderMutex;
jobject classLoader = nullptr;  // global reference
jmethodID loadClassMethod = nullptr;

// Detaches, when the thread ends, a thread that getEnv attached: a thread the VM still counts
// as attached keeps the VM from shutting down.
struct ThreadAttachment {
  // Stays null on threads that were already attached when getEnv ran, so those are not detached
  // here.
  JavaVM* vm = nullptr;
  ~ThreadAttachment() {
    if (vm) vm->DetachCurrentThread();
  }
};
thread_local ThreadAttachment attachment;

std::string describe(JNIEnv* env, jthrowable thrown) {
  jclass objectClass = env->FindClass("java/lang/Object");
  jmethodID toString = env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;");
  env->DeleteLocalRef(objectClass);
  auto text = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
  if (env->ExceptionCheck() || !text) {
    env->ExceptionClear();
    return "a Java exception";
  }
  const char* chars = env->GetStringUTFChars(text, nullptr);
  std::string result = chars ? chars : "a Java exception";
  if (chars) env->ReleaseStringUTFChars(text, chars);
  env->DeleteLocalRef(text);
  return result;
}

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) {
  javaVM.store(vm);
}

JavaVM* JniHelper::getJavaVM() {
  return javaVM.load();
}

JNIEnv* JniHelper::getEnv() {
  JavaVM* vm = javaVM.load();
  if (!vm) return nullptr;
  JNIEnv* env = nullptr;
  jint state = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (state == JNI_OK) return env;
  // Only a detached thread can be helped by attaching; another error, such as an unsupported JNI
  // version, ends in null.
  if (state != JNI_EDETACHED) return nullptr;
  JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>(kAttachedThreadName), nullptr};
  if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args) != JNI_OK) return nullptr;
  attachment.vm = vm;
  return env;
}

void JniHelper::setClassLoader(JNIEnv* env, jobject loader) {
  jmethodID method = nullptr;
  if (loader) {
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    method = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    env->DeleteLocalRef(loaderClass);
  }
  std::lock_guard lock(loaderMutex);
  if (classLoader) env->DeleteGlobalRef(classLoader);
  // The global reference keeps the loader usable after the caller's own reference ends. A null
  // loader sends findClass back to plain FindClass.
  classLoader = loader ? env->NewGlobalRef(loader) : nullptr;
  loadClassMethod = method;
}

jclass JniHelper::findClass(JNIEnv* env, const char* className) {
  jobject loader = nullptr;
  jmethodID loadClass = nullptr;
  {
    std::lock_guard lock(loaderMutex);
    // The local reference keeps the loader alive if setClassLoader replaces it meanwhile, so the
    // Java call below can run without holding the lock.
    if (classLoader) loader = env->NewLocalRef(classLoader);
    loadClass = loadClassMethod;
  }
  if (!loader) {
    jclass found = env->FindClass(className);
    if (env->ExceptionCheck()) env->ExceptionClear();
    return found;
  }
  // loadClass wants dots where JNI has slashes: "java/lang/Object" becomes "java.lang.Object".
  std::string dotted = className;
  for (char& c : dotted)
    if (c == '/') c = '.';
  jstring name = env->NewStringUTF(dotted.c_str());
  auto found = static_cast<jclass>(name ? env->CallObjectMethod(loader, loadClass, name) : nullptr);
  // ClassNotFoundException is the answer "missing", not a fault to report.
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    found = nullptr;
  }
  if (name) env->DeleteLocalRef(name);
  env->DeleteLocalRef(loader);
  return found;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className,
                                    const char* methodName, const char* signature) {
  JNIEnv* env = getEnv();
  if (!env) return false;
  jclass cls = findClass(env, className);
  if (!cls) return false;
  jmethodID method = env->GetStaticMethodID(cls, methodName, signature);
  if (env->ExceptionCheck()) {  // NoSuchMethodError
    env->ExceptionClear();
    method = nullptr;
  }
  if (!method) {
    env->DeleteLocalRef(cls);
    return false;
  }
  // info is filled only on success. The caller then owns the local reference classID and must use
  // info on this same thread, as env belongs to it.
  info.env = env;
  info.classID = cls;
  info.methodID = method;
  return true;
}

bool JniHelper::clearException(JNIEnv* env, const char* doing) {
  if (!env->ExceptionCheck()) return false;
  jthrowable thrown = env->ExceptionOccurred();
  // The throwable is fetched before this clear, which would drop it, and describe runs after,
  // since it makes JNI calls that are not allowed while an exception is pending.
  env->ExceptionClear();
  engine::Log::diagnosticf("JNI", "%s threw %s", doing, describe(env, thrown).c_str());
  env->DeleteLocalRef(thrown);
  return true;
}
