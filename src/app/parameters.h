// Parameters: the process-wide screen metrics and layout helpers every scene lays itself out
// by, the lesson's playback speed and the current language with the fonts that belong to it.
//
// - Created on the first getInstance() (the launch does it before any scene exists). Creation
//   reads the stored language ("LANG"); on the first start the device language decides.
// - The metric fields are the ScreenMetrics it is made of: written once, by the launch
//   (setScreenMetrics), and only read after.
// - Everything here is used on the engine thread, with one exception: the string table reads
//   the language from the host's threads too, so the language is also kept behind a lock
//   (getLanguage() returns a copy safe to take from any thread).
// - The photo card's colour keys are defined beside the photo card (photo_color_keys.cpp).
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "app/screen_metrics.h"
#include "engine/core/math.h"

class Parameters : public ScreenMetrics {
 public:
  static Parameters* getInstance();
  // For tests only: forgets the instance, so that the next getInstance() reads the stored
  // language again. Nothing may hold the old pointer, and no other thread may be using it.
  static void resetForTests();

  // Makes code the current language, picks its fonts, stores it under "LANG" and posts the
  // custom event "language". initial is true at creation and false from the settings panel;
  // both do the same.
  void setLanguage(const std::string& code, bool initial);
  // A copy of the current language, safe from any thread.
  std::string getLanguage() const;

  // Takes the launch's metrics as its own.
  void setScreenMetrics(const ScreenMetrics& metrics);

  // Where loose component index of count lies in the left area, by the layout named tag.
  static engine::Vec2 getPositionForFigureComponent(int index, int count, const std::string& tag);
  // The centre of the figure area at the right edge.
  engine::Vec2 getMainFigureLayerCenter() const;
  // The companion app of a set: its platform identifier (asAppId) or its store page; "" for a
  // set that has none.
  static std::string getSetLinkByName(const std::string& setName, bool asAppId);

  // The photo card's colours by key (the tile number, 1 to 9 without 5). An unknown key gives
  // key 8's colour (0, 203, 209); a colour that is no key's gives -1.
  static engine::Color3B getColorForKey(int key);
  static int getKeyForColor(const engine::Color3B& color);

  float boost = 1.0f;
  std::string language;
  float carouselScale = 2.0f;
  engine::Color3B photoTextColor{0, 203, 209};

 private:
  Parameters() = default;
  // Everything setLanguage does but posting the event.
  void applyLanguage(const std::string& code);

  mutable std::mutex languageMutex;  // guards writes of language and copies from other threads

  static std::atomic<Parameters*> instance;
  static std::mutex creationMutex;
};
