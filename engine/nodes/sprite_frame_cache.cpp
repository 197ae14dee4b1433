/*
 * Turns atlas property lists into sprite frames kept in one map by name, with a second map
 * recording which names each list brought in. The public loaders differ only in how they find the
 * texture; all end in addFrames, which checks each rectangle against the texture's pixel size and
 * stores the good ones. Removal reads the second map first and then the list file itself. Lookups
 * use the name map alone, so two lists with the same frame name share one slot.
 */
#include "engine/nodes/sprite_frame_cache.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/io/plist_reader.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"

namespace engine {

namespace {
// The numbers of "{{x,y},{w,h}}" or "{x,y}" in order; missing ones are 0.
std::vector<float> numbersOf(const std::string& text, size_t wanted) {
  // Skips whatever cannot start a number, so braces, commas and spaces need no parsing of their
  // own. With wanted 4, "{{2,3},{40,20}}" gives 2, 3, 40, 20 and "{5,6}" gives 5, 6, 0, 0.
  std::vector<float> numbers;
  const char* p = text.c_str();
  while (*p && numbers.size() < wanted) {
    if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
      char* end = nullptr;
      const float value = std::strtof(p, &end);
      // A lone sign or dot converts to nothing and leaves end at p; stepping over it keeps the
      // loop from running forever.
      if (end == p) {
        ++p;
        continue;
      }
      numbers.push_back(value);
      p = end;
    } else {
      ++p;
    }
  }
  // Callers index the result without checking its size, so it must hold exactly the wanted count,
  // even for empty text.
  numbers.resize(wanted, 0.0f);
  return numbers;
}

std::string folderOf(const std::string& path) {
  // Keeps the slash so a file name can be appended directly: "ui/hero.plist" gives "ui/", and a
  // bare "hero.plist" gives an empty string.
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string withoutExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a folder: "a.b/hero" stays whole, while "ui/hero.plist"
  // becomes "ui/hero".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}
}  // namespace

SpriteFrameCache& SpriteFrameCache::getInstance() {
  static SpriteFrameCache cache;
  return cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
  const Value dict = PlistReader::readFile(plist);
  if (!dict.isMap()) return false;
  std::string textureFile = dict["metadata"]["textureFileName"].asString();
  textureFile =
      textureFile.empty() ? withoutExtension(plist) + ".png" : folderOf(plist) + textureFile;
  Texture2D* texture = TextureCache::getInstance().addImage(textureFile);
  if (!texture) {
    Log::diagnosticf("atlas", "%s: texture %s cannot be loaded", plist.c_str(),
                     textureFile.c_str());
    return false;
  }
  return addFrames(plist, dict, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist,
                                               const std::string& textureFile) {
  // The texture is fetched before the list is read, so a texture that fails to load ends the call
  // with no change to the frames.
  Texture2D* texture = TextureCache::getInstance().addImage(textureFile);
  if (!texture) {
    Log::diagnosticf("atlas", "%s: texture %s cannot be loaded", plist.c_str(),
                     textureFile.c_str());
    return false;
  }
  return addSpriteFramesWithFile(plist, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
  if (!texture) return false;
  const Value dict = PlistReader::readFile(plist);
  if (!dict.isMap()) return false;
  return addFrames(plist, dict, texture);
}

bool SpriteFrameCache::addFrames(const std::string& plist, const Value& dict, Texture2D* texture) {
  const ValueMap& root = dict.asValueMap();
  auto framesEntry = root.find("frames");
  if (framesEntry == root.end() || !framesEntry->second.isMap()) {
    Log::diagnosticf("atlas", "%s: no frames dictionary", plist.c_str());
    return false;
  }
  const float textureWidth = static_cast<float>(texture->getPixelsWide());
  const float textureHeight = static_cast<float>(texture->getPixelsHigh());
  // Creates the entry even if every frame is then skipped, so such a list still counts as loaded.
  // Loading a list again adds to the names already recorded rather than replacing them.
  std::set<std::string>& names = namesByFile[plist];
  for (const auto& [name, entry] : framesEntry->second.asValueMap()) {
    const ValueMap& frame = entry.asValueMap();
    auto text = [&](const char* key) {
      auto found = frame.find(key);
      return found == frame.end() ? std::string() : found->second.asString();
    };
    const std::vector<float> r = numbersOf(text("frame"), 4);
    const std::vector<float> offset = numbersOf(text("offset"), 2);
    std::vector<float> source = numbersOf(text("sourceSize"), 2);
    auto rotatedEntry = frame.find("rotated");
    const bool rotated = rotatedEntry != frame.end() && rotatedEntry->second.asBool();
    // A rotated picture occupies its height along the texture's x axis.
    const float usedWidth = rotated ? r[3] : r[2];
    const float usedHeight = rotated ? r[2] : r[3];
    // Written so that NaN (strtof reads "-nan" and "+inf") fails every comparison.
    const bool inside = r[2] > 0 && r[3] > 0 && r[0] >= 0 && r[1] >= 0 &&
                        r[0] + usedWidth <= textureWidth && r[1] + usedHeight <= textureHeight;
    // A bad frame costs only itself: the loop goes on, and the call still returns true.
    if (!inside || !std::isfinite(offset[0]) || !std::isfinite(offset[1])) {
      Log::diagnosticf("atlas", "%s: frame %s is outside its %gx%g texture, skipped", plist.c_str(),
                       name.c_str(), textureWidth, textureHeight);
      continue;
    }
    // A missing, non-positive or non-finite original size falls back to the frame's own, as if
    // nothing had been trimmed.
    if (!(source[0] > 0 && source[1] > 0 && std::isfinite(source[0]) && std::isfinite(source[1])))
      source = {r[2], r[3]};
    SpriteFrame* spriteFrame =
        SpriteFrame::create(texture, Rect(r[0], r[1], r[2], r[3]), rotated,
                            Vec2(offset[0], offset[1]), Size(source[0], source[1]));
    frames[name] = spriteFrame;
    names.insert(name);
  }
  return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
  return namesByFile.count(plist) != 0;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
  // A null frame removes the name. Names added here are not recorded under any list.
  if (frame)
    frames[name] = frame;
  else
    frames.erase(name);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
  auto found = frames.find(name);
  return found == frames.end() ? nullptr : found->second.get();
}

// Works in two passes: first the names remembered from loading, which needs no file, then the
// names found in the file now.
void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
  auto loaded = namesByFile.find(plist);
  if (loaded != namesByFile.end()) {
    for (const std::string& name : loaded->second)
      frames.erase(name);
    // Erased only after the loop, which is still walking the set held in this entry.
    namesByFile.erase(loaded);
  }
  // Frames of the list added under another name (or by hand) go too; a missing list is no error.
  if (!FileUtils::getInstance().isFileExist(plist)) return;
  const Value dict = PlistReader::readFile(plist);
  for (const auto& [name, entry] : dict["frames"].asValueMap())
    frames.erase(name);
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
  // The name stays recorded under its list, so the list still reports as loaded, and removing the
  // list later also removes a frame put back under this name.
  frames.erase(name);
}

void SpriteFrameCache::removeSpriteFrames() {
  // Both maps go together; otherwise lists would report as loaded with none of their frames left.
  frames.clear();
  namesByFile.clear();
}

}  // namespace engine
