// The native methods of the Java class com.glebnik.game.GameJniInterface, exported under the
// JNI naming scheme. They run on whatever thread the Java side calls from: each copies its
// arguments out of Java before returning and hands the work to PlatformBridge, which performs
// it on the engine thread. Only the string lookup and the search path answer on the caller's
// thread.
#include <jni.h>

#include <string>
#include <vector>

#include "app/localizable_string.h"
#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/nodes/text_field_utf8.h"
#include "platform/android/android_helper.h"
#include "platform/platform_bridge.h"

namespace {

// UTF-16 to UTF-8, pairing surrogates; a lone surrogate becomes U+FFFD.
std::string utf8Of(JNIEnv* env, jstring text) {
  std::string out;
  if (!text) return out;
  const jsize length = env->GetStringLength(text);
  std::vector<jchar> units(static_cast<size_t>(length));
  env->GetStringRegion(text, 0, length, units.data());
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t cp = units[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = engine::utf8::kReplacement;
    }
    engine::utf8::append(out, cp);
  }
  return out;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_glebnik_game_GameJniInterface_handleAndroidPhoto(JNIEnv* env,
                                                                                 jclass,
                                                                                 jbyteArray photo,
                                                                                 jint length) {
  const jsize held = photo ? env->GetArrayLength(photo) : 0;
  if (length < 0 || length > held) {
    engine::Log::diagnosticf("JNI", "handleAndroidPhoto: %d bytes asked of an array of %d; dropped",
                             static_cast<int>(length), static_cast<int>(held));
    return;
  }
  std::vector<unsigned char> bytes(static_cast<size_t>(length));
  if (length > 0) env->GetByteArrayRegion(photo, 0, length, reinterpret_cast<jbyte*>(bytes.data()));
  PlatformBridge::onPhotoTaken(bytes.data(), bytes.size());
}

JNIEXPORT void JNICALL Java_com_glebnik_game_GameJniInterface_nativeNotifyInitComplete(JNIEnv*,
                                                                                       jclass) {
  PlatformBridge::onInitComplete();
}

JNIEXPORT void JNICALL
Java_com_glebnik_game_GameJniInterface_nativeObbLoadingCompleted(JNIEnv*, jclass, jint status) {
  PlatformBridge::onResourcesStatus(static_cast<int>(status));
}

JNIEXPORT void JNICALL
Java_com_glebnik_game_GameJniInterface_nativeObbLoadingProgress(JNIEnv*, jclass, jfloat progress) {
  PlatformBridge::onResourcesProgress(static_cast<float>(progress));
}

JNIEXPORT void JNICALL Java_com_glebnik_game_GameJniInterface_nativeParentControlCallback(
    JNIEnv*, jclass, jboolean passed) {
  PlatformBridge::onParentControlResult(passed == JNI_TRUE);
}

JNIEXPORT jstring JNICALL Java_com_glebnik_game_GameJniInterface_nativeGetLocalizableString(
    JNIEnv* env, jclass, jstring key) {
  return AndroidHelper::string2jstring(
      env, LocalizableString::get(AndroidHelper::jstring2string(env, key)));
}

// Appended last, so the new folder never hides a file of the application's own. The list is
// swapped as a whole under the file utilities' lock: two Java threads adding at once both land.
JNIEXPORT void JNICALL Java_com_glebnik_game_GameJniInterface_nativeAddAdditionalResPath(
    JNIEnv* env, jclass, jstring path) {
  const std::string folder = utf8Of(env, path);
  engine::FileUtils& files = engine::FileUtils::getInstance();
  if (folder.empty() || !engine::FileUtils::isAbsolutePath(folder) ||
      !files.isDirectoryExist(folder)) {
    engine::Log::diagnosticf("JNI", "nativeAddAdditionalResPath: \"%s\" is not a folder; not added",
                             folder.c_str());
    return;
  }
  files.addSearchPath(folder);
}

}  // extern "C"
