/*
 * Reads the text of a Start.xml into plain values in a single pass. parse() walks the pugixml tree
 * and hands each kind of value to a helper: numbers with or without a default, narrations with
 * their language fallback, and keys through formulaKey(). The values gather in a local
 * StartConfig, which is moved into the caller's at the end.
 */
#include "menus/start_config.h"

#include <pugixml.hpp>

#include "menus/set_list.h"

namespace {

float number(const pugi::xml_node& node, const char* name) {
  return SetList::readNumber(node.attribute(name).as_string());
}

// The attribute's number, or `fallback` when it is empty or missing.
float numberOr(const pugi::xml_node& node, const char* name, float fallback) {
  // as_string() gives an empty string, not null, for a missing attribute or node, so looking at
  // the first character is valid.
  const char* text = node.attribute(name).as_string();
  return *text ? SetList::readNumber(text) : fallback;
}

std::string narration(const pugi::xml_node& part, const std::string& language) {
  std::string text = part.child(language.c_str()).attribute("text").as_string();
  if (text.empty()) text = part.child("EN").attribute("text").as_string();
  return text;
}

}  // namespace

std::string StartConfig::pathFor(const std::string& name) {
  return name + "/Start.xml";
}

int StartConfig::formulaKey(int key) {
  switch (key) {
    case 0:
    case 3:
    case 6:
    case 12:
    case 16:
    case 18:
      return -1;
    default:
      return key;
  }
}

bool StartConfig::parse(const std::string& text, const std::string& language, StartConfig& config) {
  pugi::xml_document doc;
  if (!doc.load_buffer(text.data(), text.size())) return false;
  // Without a Start root, pugixml's null node answers the lookups below: the strings stay empty,
  // no clay is read, the balls get 0.5 and 1.0, and the result is still true.
  const pugi::xml_node root = doc.child("Start");
  StartConfig read;
  read.anchorPointX = number(root, "anchorPointX");
  read.anchorPointY = number(root, "anchorPointY");
  read.persOffsetX = number(root, "persOffsetX");
  read.persOffsetY = number(root, "persOffsetY");
  read.colorHex = root.child("Color").attribute("hex").as_string();
  read.img = root.child("img").attribute("src").as_string();
  const pugi::xml_node clays = root.child("Clays");
  read.claysAnchorY = numberOr(clays, "anchorPointY", 0.5f);
  read.claysScale = numberOr(clays, "scale", 1.0f);
  for (const pugi::xml_node& clay : clays.children("Clay")) {
    StartClay ball;
    ball.src = clay.attribute("src").as_string();
    ball.colorS = clay.attribute("colorS").as_string();
    ball.colorM = clay.attribute("colorM").as_string();
    ball.colorE = clay.attribute("colorE").as_string();
    // A key of 5 stays 5, while 12 is stored as -1.
    ball.key = formulaKey(SetList::readInteger(clay.attribute("key").as_string()));
    read.clays.push_back(std::move(ball));
  }
  const pugi::xml_node audio = root.child("Audio");
  read.startAudio = narration(audio.child("Start"), language);
  read.clayAudio = narration(audio.child("Clay"), language);
  config = std::move(read);
  return true;
}
