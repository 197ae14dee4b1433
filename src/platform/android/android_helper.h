// AndroidHelper: the device services of the host's Java side, one static method of the Java
// class AndroidJniInterface per function, called synchronously on the calling thread.
//
// - A method that cannot be found throws std::runtime_error("Can't find JNI method").
// - Strings go to Java built from their UTF-8 bytes; an empty url of showParentControl goes as
//   null; image bytes go as a new Java byte array holding a copy of them.
// - Every local reference made for a call is deleted before it returns, and an exception the
//   Java method throws is cleared with one diagnostic line (a boolean answer is then false).
#pragma once

#include <jni.h>

#include <string>

class AndroidHelper {
 public:
  // The Java class every call goes to, in JNI form.
  static constexpr const char* kJavaClass = "com/glebnik/game/AndroidJniInterface";

  static bool canOpenApp(const char* appId);
  static void openApp(const char* appId);
  static void showMoreApps(const std::string& lang);
  // Skipped, with one diagnostic line, when the Java array cannot be made (no memory, or more
  // bytes than a Java array holds).
  static void savePhotoToGallery(const unsigned char* bytes, unsigned long count);
  static void sharePhoto(const std::string& path, const std::string& text);
  static void showParentControl(const std::string& url, const std::string& lang);
  static void loadLang(const std::string& lang);
  static void loadChar(const std::string& name);
  // "openUrl": the phone's browser or mail app shows the address. Only the engine's URL opener
  // calls it, after its checks; false when the Java side threw.
  static bool openUrl(const std::string& url);

  // "handleJniCall" / "handleBoolJniCall" with a command such as "openCamera", "hasCamera".
  static void dispatchJniCall(const std::string& command);
  static bool dispatchBoolJniCall(const std::string& command);

  // Java to the game: each UTF-16 unit gives its low 8 bits (keys and identifiers are ASCII);
  // null gives "".
  static std::string jstring2string(JNIEnv* env, jstring text);
  // The game to Java: a new local string with the text of the UTF-8 bytes (bytes that are not
  // UTF-8 become U+FFFD); null only when the VM is out of memory.
  static jstring string2jstring(JNIEnv* env, const std::string& text);
};
