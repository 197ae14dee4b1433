/*
 * Each wrapper here calls one static Java method on the caller's thread. It builds a JavaCall,
 * which looks the method up, makes its Java arguments through that object so their local
 * references are recorded, and then invokes the method; leaving the wrapper, early returns
 * included, releases the references. The two string converters at the end are not inverses:
 * outgoing text becomes full UTF-16, while incoming text keeps one byte per unit.
 */
#include "platform/android/android_helper.h"

#include <climits>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/nodes/text_field_utf8.h"
#include "platform/android/jni_helper.h"

namespace {

// One call of a static Java method: finds it, keeps the local references the call makes and
// deletes them all (the class first found included) when it ends.
class JavaCall {
 public:
  // A throw here skips the destructor, yet nothing leaks: a failed lookup has already deleted its
  // class reference and refs is still empty.
  JavaCall(const char* method, const char* signature) : name(method) {
    if (!JniHelper::getStaticMethodInfo(info, AndroidHelper::kJavaClass, method, signature))
      throw std::runtime_error("Can't find JNI method");
  }
  // A thread attached from native code has no Java frame whose return would free local references,
  // so without these deletes they would pile up until it detaches.
  ~JavaCall() {
    for (jobject ref : refs)
      if (ref) info.env->DeleteLocalRef(ref);
    info.env->DeleteLocalRef(info.classID);
  }
  JavaCall(const JavaCall&) = delete;
  JavaCall& operator=(const JavaCall&) = delete;

  JNIEnv* env() const { return info.env; }
  jstring string(const std::string& text) {
    return keep(AndroidHelper::string2jstring(env(), text));
  }
  // A null C string goes as "", as the Java side never expects a null app id.
  jstring string(const char* text) { return string(std::string(text ? text : "")); }
  template <typename T>
  T keep(T ref) {
    refs.push_back(ref);
    return ref;
  }

  // False when the Java method threw.
  template <typename... Args>
  bool callVoid(Args... args) {
    // The arguments pass through C varargs, so the compiler cannot check them against the
    // signature given to the constructor; a mismatch is undefined behaviour.
    env()->CallStaticVoidMethod(info.classID, info.methodID, args...);
    return !JniHelper::clearException(env(), name);
  }
  template <typename... Args>
  bool callBool(Args... args) {
    jboolean answer = env()->CallStaticBooleanMethod(info.classID, info.methodID, args...);
    // After a throw the returned value means nothing, so the exception is looked at before answer.
    if (JniHelper::clearException(env(), name)) return false;
    return answer == 1;
  }

 private:
  const char* name;
  JniMethodInfo info;
  std::vector<jobject> refs;
};

}  // namespace

bool AndroidHelper::canOpenApp(const char* appId) {
  JavaCall call("canOpenApp", "(Ljava/lang/String;)Z");
  return call.callBool(call.string(appId));
}

void AndroidHelper::openApp(const char* appId) {
  JavaCall call("openApp", "(Ljava/lang/String;)V");
  call.callVoid(call.string(appId));
}

void AndroidHelper::showMoreApps(const std::string& lang) {
  JavaCall call("showMoreApps", "(Ljava/lang/String;)V");
  call.callVoid(call.string(lang));
}

void AndroidHelper::savePhotoToGallery(const unsigned char* bytes, unsigned long count) {
  JavaCall call("saveImageToGallery", "([BI)V");
  // A Java array holds at most INT_MAX bytes; a longer image must not arrive truncated.
  if (count > static_cast<unsigned long>(INT_MAX)) {
    engine::Log::diagnosticf("JNI", "saveImageToGallery: %lu bytes do not fit a Java array", count);
    return;
  }
  // A null pointer with a count of 0 passes this check and sends an empty array.
  if (!bytes && count > 0) {
    engine::Log::diagnosticf("JNI", "saveImageToGallery: %lu bytes asked of no image", count);
    return;
  }
  const auto length = static_cast<jsize>(count);
  jbyteArray array = call.keep(call.env()->NewByteArray(length));
  // A failed allocation leaves an exception pending, which must be cleared before further JNI
  // calls; clearException stands first so that it runs even when array is null.
  if (JniHelper::clearException(call.env(), "NewByteArray") || !array) return;
  call.env()->SetByteArrayRegion(array, 0, length, reinterpret_cast<const jbyte*>(bytes));
  call.callVoid(array, static_cast<jint>(length));
}

void AndroidHelper::sharePhoto(const std::string& path, const std::string& text) {
  JavaCall call("shareImage", "(Ljava/lang/String;Ljava/lang/String;)V");
  call.callVoid(call.string(path), call.string(text));
}

void AndroidHelper::showParentControl(const std::string& url, const std::string& lang) {
  JavaCall call("showParentControl", "(Ljava/lang/String;Ljava/lang/String;)V");
  jstring javaUrl = url.empty() ? nullptr : call.string(url);
  call.callVoid(javaUrl, call.string(lang));
}

void AndroidHelper::loadLang(const std::string& lang) {
  JavaCall call("loadLang", "(Ljava/lang/String;)V");
  call.callVoid(call.string(lang));
}

void AndroidHelper::loadChar(const std::string& name) {
  JavaCall call("loadCharacter", "(Ljava/lang/String;)V");
  call.callVoid(call.string(name));
}

bool AndroidHelper::openUrl(const std::string& url) {
  JavaCall call("openUrl", "(Ljava/lang/String;)V");
  // True means only that the Java method returned without throwing; its void signature cannot tell
  // whether anything opened.
  return call.callVoid(call.string(url));
}

void AndroidHelper::dispatchJniCall(const std::string& command) {
  JavaCall call("handleJniCall", "(Ljava/lang/String;)V");
  call.callVoid(call.string(command));
}

bool AndroidHelper::dispatchBoolJniCall(const std::string& command) {
  JavaCall call("handleBoolJniCall", "(Ljava/lang/String;)Z");
  return call.callBool(call.string(command));
}

std::string AndroidHelper::jstring2string(JNIEnv* env, jstring text) {
  if (!text) return "";
  const jsize length = env->GetStringLength(text);
  std::vector<jchar> units(static_cast<size_t>(length));
  env->GetStringRegion(text, 0, length, units.data());
  std::string bytes(units.size(), '\0');
  // For example, U+0041 gives 'A', but U+0416 gives the byte 0x16.
  for (size_t i = 0; i < units.size(); ++i)
    bytes[i] = static_cast<char>(units[i] & 0xFF);
  return bytes;
}

// NewStringUTF expects the JVM's modified UTF-8 and mangles characters beyond U+FFFF (the
// checked JNI of a device aborts on them), so the UTF-16 units are built here.
jstring AndroidHelper::string2jstring(JNIEnv* env, const std::string& text) {
  std::vector<jchar> units;
  units.reserve(text.size());
  const std::string_view view = text;
  // The loop ends because decode moves pos past the bytes it read; nothing else here advances it.
  for (size_t pos = 0; pos < view.size();) {
    char32_t cp = engine::utf8::decode(view, pos);
    if (cp >= 0x10000) {
      // U+1F600, for example, leaves 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower
      // ten, 0x200, give 0xDE00.
      cp -= 0x10000;
      units.push_back(static_cast<jchar>(0xD800 + (cp >> 10)));
      units.push_back(static_cast<jchar>(0xDC00 + (cp & 0x3FF)));
    } else {
      units.push_back(static_cast<jchar>(cp));
    }
  }
  jstring result = env->NewString(units.data(), static_cast<jsize>(units.size()));
  // Clearing here lets a caller go on with null instead of carrying a pending exception into its
  // next JNI call.
  JniHelper::clearException(env, "NewString");
  return result;
}
