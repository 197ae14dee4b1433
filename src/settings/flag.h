// Flag: one language button of the settings panel — the flag picture, the language's own name
// under it and a small download progress bar for a language whose resources arrive on demand.
// The bar follows "ANDROID_ODR_PROGRESS" and "ANDROID_ODR_STATUS" only while this flag waits for
// a download (from the moment its language is chosen until a status arrives). Engine thread.
#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"

class StatusBar;
namespace engine {
class EventListenerCustom;
}

class Flag {
 public:
  struct Language {
    const char* code;
    const char* spriteFrame;
    const char* label;
    const char* font;
    engine::Color3B color;
  };
  // The languages a flag can stand for; null for any other code.
  static const Language* findLanguage(const std::string& code);

  // Only for codes findLanguage knows.
  explicit Flag(const std::string& code);
  ~Flag();
  Flag(const Flag&) = delete;
  Flag& operator=(const Flag&) = delete;

  // The download outcome: 0 already present, 1 failed, 2 finished.
  void odrLoadingCompleted(int status);
  void odrLoadingProgress(float value);

  StatusBar* statusBar = nullptr;
  bool waitingForDownload = false;
  std::string code;
  engine::Color3B color;
  engine::RefPtr<engine::Label> label;
  engine::RefPtr<engine::Sprite> sprite;

 private:
  engine::RefPtr<engine::EventListenerCustom> statusListener;
  engine::RefPtr<engine::EventListenerCustom> progressListener;
};
