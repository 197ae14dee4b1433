/*
 * Turns XML atlas lists into sprite-frame cache contents, and takes a group's frames out again.
 * Each load or removal by list reads and parses the file anew, walks to the variant elements and
 * handles their atlases one by one; no record is kept of what was loaded. Removal therefore
 * repeats the lookup that loading did, and finds the same atlases only while the list and the
 * scales in Parameters are unchanged.
 */
#include "app/texture_loader.h"

#include <pugixml.hpp>

#include "app/parameters.h"
#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/nodes/sprite_frame_cache.h"

namespace {

// The order is the priority: with both "a.pvr" and "a.pkm" present, "a" resolves to "a.pvr".
constexpr const char* kTextureSuffixes[] = {".png", ".pvr", ".pvr.ccz", ".pkm"};

// The list read whole through the search paths; false, with one line naming the file, when it
// is missing or not well-formed (the screens would otherwise show without their pictures).
bool readList(const std::string& listFile, pugi::xml_document& document) {
  const engine::FileUtils& files = engine::FileUtils::getInstance();
  const std::string path = files.fullPathForFilename(listFile);
  const std::string text = path.empty() ? "" : files.getStringFromFile(path);
  if (path.empty() || text.empty()) {
    engine::Log::console("TextureLoader: the atlas list " + (path.empty() ? listFile : path) +
                         " is missing or empty; no atlases loaded");
    return false;
  }
  // load_buffer parses a copy of its own, so the document stays valid after text goes out of
  // scope.
  const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
  if (!parsed) {
    engine::Log::console("TextureLoader: the atlas list " + path + " is not well-formed (" +
                         parsed.description() + " at byte " + std::to_string(parsed.offset) +
                         "); no atlases loaded");
    return false;
  }
  return true;
}

// The variant element of a group in "Textures.xml"; a null node when anything is missing.
pugi::xml_node groupVariant(const pugi::xml_document& document, const std::string& name) {
  // pugixml's child() on a null node gives another null node, and its children() an empty range,
  // so callers loop without checking.
  return document.child("Textures").child(name.c_str()).child(TextureLoader::variantName().c_str());
}

}  // namespace

void TextureLoader::parseAndLoad(std::string name) {
  pugi::xml_document document;
  if (!readList("Textures.xml", document)) return;
  // The result of loadAtlas is ignored, so one atlas that fails does not keep the rest from
  // loading.
  for (pugi::xml_node atlas : groupVariant(document, name).children("atlass"))
    loadAtlas(atlas.attribute("src").value());
}

void TextureLoader::remove(const std::string& name) {
  pugi::xml_document document;
  if (!readList("Textures.xml", document)) return;
  engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
  // The frame list alone identifies what to remove, so the texture's suffix is not looked up here.
  for (pugi::xml_node atlas : groupVariant(document, name).children("atlass"))
    cache.removeSpriteFramesFromFile(std::string(atlas.attribute("src").value()) + ".plist");
}

void TextureLoader::loadEveryGroup(const std::string& listFile, const std::string& variant) {
  pugi::xml_document document;
  if (!readList(listFile, document)) return;
  for (pugi::xml_node set : document.child("Textures").children())
    for (pugi::xml_node atlas : set.child(variant.c_str()).children("atlass"))
      loadAtlas(atlas.attribute("src").value());
}

bool TextureLoader::loadAtlas(const std::string& src) {
  const std::string texture = textureFileFor(src);
  if (texture.empty()) return false;
  return loadSheet(src + ".plist", texture);
}

bool TextureLoader::loadSheet(const std::string& plist, const std::string& texture) {
  const engine::FileUtils& files = engine::FileUtils::getInstance();
  if (!files.isFileExist(plist) || !files.isFileExist(texture)) return false;
  return engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(plist, texture);
}

std::string TextureLoader::textureFileFor(const std::string& src) {
  const engine::FileUtils& files = engine::FileUtils::getInstance();
  for (const char* suffix : kTextureSuffixes)
    if (files.isFileExist(src + suffix)) return src + suffix;
  return "";
}

std::string TextureLoader::variantName() {
  const Parameters* parameters = Parameters::getInstance();
  // Metrics from computeScreenMetrics make textureScale twice layoutScale, for example 2.0 against
  // 1.0 at height 1536, which gives "Half". The defaults, 1.0 for both until setScreenMetrics is
  // called, give "Full".
  return parameters->textureScale == parameters->layoutScale ? "Full" : "Half";
}
