/*
 * Finds a character by name in the set list and starts the game in its lesson, with the set
 * carousel beneath. open resolves the name first, then has the atlases loaded and the current
 * configuration filled, and only then creates the scenes. knownCharacters parses the list again at
 * each call, so the lookup and the error message share no state.
 */
#include "app/lesson_opener.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <pugixml.hpp>

#include "app/parameters.h"
#include "app/texture_loader.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/io/file_utils.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "lesson/current_animal_config.h"
#include "menus/sets.h"
#include "modelling/clay.h"

namespace {

bool loadXml(const std::string& path, pugi::xml_document& document) {
  const std::string text = engine::FileUtils::getInstance().getStringFromFile(path);
  // An empty text and a malformed document both give false, so callers cannot tell the two apart.
  return !text.empty() && document.load_string(text.c_str());
}

float number(const pugi::xml_node& node, const char* attribute) {
  // pugixml gives an empty string for a missing attribute, which strtod reads as 0.
  return static_cast<float>(std::strtod(node.attribute(attribute).value(), nullptr));
}

std::string upperCase(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::vector<std::string> LessonOpener::knownCharacters() {
  pugi::xml_document document;
  if (!loadXml("Sets.xml", document)) {
    engine::Log::console("Error parsing 4");
    return {};
  }
  std::vector<std::string> names;
  for (const pugi::xml_node set : document.child("Sets").children("Set")) {
    // The comparison is exact: a set without the attribute, or with "True", is skipped.
    if (std::string(set.attribute("current").value()) != "true") continue;
    for (const pugi::xml_node item : set.children("Item")) {
      const std::string name = item.attribute("name").value();
      if (!name.empty()) names.push_back(name);
    }
  }
  return names;
}

std::string LessonOpener::folderName(const std::string& name) {
  std::string folder;
  // folder is empty only at the first character, which alone is raised. An empty name gives an
  // empty folder.
  for (const char c : name)
    folder += static_cast<char>(folder.empty() ? std::toupper(static_cast<unsigned char>(c))
                                               : std::tolower(static_cast<unsigned char>(c)));
  return folder;
}

std::string LessonOpener::findCharacter(const std::string& name) {
  const std::string wanted = upperCase(name);
  // Both sides are raised for the comparison, but the spelling from the file is returned. The
  // first match wins.
  for (const std::string& known : knownCharacters())
    if (upperCase(known) == wanted) return known;
  return "";
}

void LessonOpener::prepareCharacter(const std::string& folder) {
  // The atlases are loaded before the frame lookup below, which reads the sprite frame cache.
  TextureLoader::parseAndLoad(folder);
  pugi::xml_document document;
  if (!loadXml(folder + "/Start.xml", document)) {
    engine::Log::console("Error parsing 5");
    return;
  }
  const pugi::xml_node start = document.child("Start");
  const Parameters& p = *Parameters::getInstance();
  const engine::Vec2 anchor(number(start, "anchorPointX"), number(start, "anchorPointY"));
  // The offsets are design units, in double precision as the colours screen computes them.
  const auto dx = static_cast<float>(std::strtod(start.attribute("persOffsetX").value(), nullptr) *
                                     p.layoutScale);
  const auto dy = static_cast<float>(std::strtod(start.attribute("persOffsetY").value(), nullptr) *
                                     p.layoutScale);
  engine::Size size;
  // Without a frame of this name, size keeps its default and the configuration is still made. With
  // one, an original width of 200 at a textureScale of 0.5 gives 100.
  if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(
          start.child("img").attribute("src").value())) {
    const engine::Size original = frame->getOriginalSize();
    size = {original.width * p.textureScale, original.height * p.textureScale};
  }
  CurrentAnimalConfig::create(folder, start.child("Color").attribute("hex").value(), anchor, size,
                              dx, dy);
}

std::string LessonOpener::unknownCharacterMessage(const std::string& name) {
  std::string known;
  for (const std::string& character : knownCharacters())
    known += (known.empty() ? "" : ", ") + character;
  return "--open knows no character \"" + name +
         "\"; the characters are: " + (known.empty() ? "none (no readable Sets.xml)" : known);
}

bool LessonOpener::open(const std::string& name) {
  const std::string character = findCharacter(name);
  if (character.empty()) {
    engine::Log::diagnostic("glebnik", unknownCharacterMessage(name));
    return false;
  }
  // Uses the spelling found in the list, not the one typed, and brings it to the folder's case.
  prepareCharacter(folderName(character));
  engine::Director* director = engine::Director::getInstance();
  // The carousel lies under the lesson in character mode, the character centred, so that home
  // returns to it as a child choosing the character would find it.
  engine::Scene* base = Sets::createScene();
  // front() on an empty vector is undefined, so emptiness is tested first. If the first child is
  // not a Sets, the cast gives null and the carousel stays as it was created.
  if (!base->getChildren().empty())
    if (auto* carousel = dynamic_cast<Sets*>(base->getChildren().front()))
      carousel->showCharacterRow(character);
  // The base has to be running before the push, so that the lesson lies above it.
  director->runWithScene(base);
  director->pushScene(Clay::createScene());
  return true;
}
