/*
 * Turns the XML text of the carousel into plain records. SetList::parse walks the sets and hands
 * each item to readItem, and both pass numeric attributes through the tolerant readers at the end,
 * so absent or malformed values become defaults instead of errors. Only text that pugixml rejects
 * makes the whole read fail.
 */
#include "menus/set_list.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <pugixml.hpp>

namespace {

float number(const pugi::xml_node& node, const char* name) {
  return SetList::readNumber(node.attribute(name).as_string());
}

std::string text(const pugi::xml_node& node, const char* name) {
  return node.attribute(name).as_string();
}

std::vector<std::string> frameNames(const pugi::xml_node& list) {
  std::vector<std::string> names;
  for (const pugi::xml_node& img : list.children("img"))
    names.push_back(img.attribute("src").as_string());
  return names;
}

// A missing child such as F360 is a null pugixml node, whose attributes read as empty strings and
// whose child list is empty. A decoration therefore ends up with zero offsets and no frames, with
// no special case here.
SetListItem readItem(const pugi::xml_node& node) {
  SetListItem item;
  item.name = text(node, "name");
  item.paralax = number(node, "paralax");
  item.layer = SetList::readInteger(node.attribute("layer").as_string());
  item.x = number(node, "x");
  item.y = number(node, "y");
  item.imgScale = number(node, "imgScale");
  item.offsetX = number(node, "offsetX");
  item.offsetY = number(node, "offsetY");
  item.odr = text(node, "odr");
  item.carouselShiftX = number(node, "carouselShiftX");
  item.carouselShiftY = number(node, "carouselShiftY");
  item.color = text(node, "color");
  item.startColor = text(node, "startColor");
  item.endColor = text(node, "endColor");
  item.img = node.child("img").attribute("src").as_string();
  item.blurImg = node.child("blurImg").attribute("src").as_string();
  const pugi::xml_node turn = node.child("F360");
  item.turnFrames = frameNames(turn);
  item.turnOffsetX = number(turn, "offsetX");
  item.turnOffsetY = number(turn, "offsetY");
  const pugi::xml_node idle = node.child("Animation");
  item.idleFrames = frameNames(idle);
  item.audio = text(idle, "audio");
  item.animOffsetX = number(idle, "offsetX");
  item.animOffsetY = number(idle, "offsetY");
  item.interval = number(idle, "interval");
  return item;
}

}  // namespace

bool SetList::parse(const std::string& source, std::vector<SetListEntry>& sets) {
  sets.clear();
  pugi::xml_document doc;
  if (!doc.load_buffer(source.data(), source.size())) return false;
  // Well-formed XML without a Sets root simply yields no iterations: the result is true with an
  // empty list.
  for (const pugi::xml_node& node : doc.child("Sets").children("Set")) {
    SetListEntry entry;
    entry.name = text(node, "name");
    entry.color = text(node, "color");
    entry.startColor = text(node, "startColor");
    entry.endColor = text(node, "endColor");
    entry.nameX = number(node, "nameX");
    entry.nameY = number(node, "nameY");
    entry.groupBottomY = number(node, "groupBottomY");
    entry.setId = readInteger(node.attribute("setId").as_string());
    entry.current = text(node, "current") == "true";
    for (const pugi::xml_node& item : node.children("Item"))
      entry.items.push_back(readItem(item));
    sets.push_back(std::move(entry));
  }
  return true;
}

// Shorter strings fill the low digits, so "fff" is 0x000fff, or (0, 15, 255). Longer ones keep
// their last six digits: "ff1e8d8f" gives (30, 141, 143).
SetList::Rgb SetList::readColor(const std::string& source) {
  unsigned long value = 0;
  for (const char c : source) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      break;
    // Only the last six digits can reach a channel; the mask keeps longer strings from
    // overflowing.
    value = ((value << 4) | static_cast<unsigned long>(digit)) & 0xFFFFFFul;
  }
  return {static_cast<uint8_t>((value >> 16) & 255), static_cast<uint8_t>((value >> 8) & 255),
          static_cast<uint8_t>(value & 255)};
}

float SetList::readNumber(const char* source) {
  const double value = std::strtod(source, nullptr);
  // The bound lies below the largest float, about 3.4e38, so the narrowing cast cannot overflow.
  // Trailing text is ignored: "12abc" gives 12.
  if (!std::isfinite(value) || std::fabs(value) > 3.0e38) return 0.0f;
  return static_cast<float>(value);
}

int SetList::readInteger(const char* source) {
  const double value = std::strtod(source, nullptr);
  if (std::isnan(value)) return 0;
  // The limits are tested before the cast, because converting an out-of-range double to int is
  // undefined. "1e10" and infinity both give INT_MAX, and "-2.9" gives -2.
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}
