// SetList: the text of "Sets.xml" read into plain records, before any node is made, so that the
// carousel builds its sets from checked values and the reader can be exercised on its own.
//
// - <Sets><Set name color startColor endColor nameX nameY groupBottomY setId current>
//     <Item name paralax layer x y imgScale offsetX offsetY odr carouselShiftX carouselShiftY
//           color startColor endColor>
//       <img src/> <blurImg src/> <F360 offsetX offsetY><img src/>…</F360>
//       <Animation audio offsetX offsetY interval><img src/>…</Animation>
//     </Item>…</Set>…</Sets>
// - Numbers go through a decimal strtod (missing = 0); one that is not finite reads as 0.
//   Integers are that number truncated toward zero, held inside the int range. Strings are
//   taken as they stand (missing = ""). `current` is true only for exactly "true".
// - Text that is not XML gives false; the caller writes "Error parsing 4".
// - Builds on pugixml only; no engine, no search paths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SetListItem {
  std::string name;  // upper case; empty for a decoration
  float paralax = 0;
  int layer = 0;
  float x = 0;
  float y = 0;
  float imgScale = 0;
  float offsetX = 0;
  float offsetY = 0;
  std::string odr;
  float carouselShiftX = 0;
  float carouselShiftY = 0;
  std::string color;
  std::string startColor;
  std::string endColor;
  std::string img;
  std::string blurImg;
  std::vector<std::string> turnFrames;  // F360 img src, in document order
  float turnOffsetX = 0;
  float turnOffsetY = 0;
  std::vector<std::string> idleFrames;  // Animation img src, in document order
  std::string audio;
  float animOffsetX = 0;
  float animOffsetY = 0;
  float interval = 0;
};

struct SetListEntry {
  std::string name;
  std::string color;
  std::string startColor;
  std::string endColor;
  float nameX = 0;
  float nameY = 0;
  float groupBottomY = 0;
  int setId = 0;
  bool current = false;
  std::vector<SetListItem> items;
};

class SetList {
 public:
  // False when the text is not XML; sets is then left empty.
  static bool parse(const std::string& text, std::vector<SetListEntry>& sets);

  // Six hexadecimal digits RRGGBB read as one number up to the first character that is not a
  // hexadecimal digit: "1e8d8f" is (30, 141, 143), "#1e8d8f" is black.
  struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
  };
  static Rgb readColor(const std::string& text);
  // The number, or 0 when there is none or it is not finite.
  static float readNumber(const char* text);
  static int readInteger(const char* text);
};
