// Sprite frames by name, loaded from atlas property lists.
//
// Atlas format (an XML property list, read with PlistReader):
//   frames    dict: frame name -> dict
//               frame       "{{x,y},{w,h}}"  rectangle in the texture, in pixels, top-left origin
//                                             (image rows top first); w and h are the picture's
//                                             size before rotation
//               rotated     bool             stored turned 90 degrees clockwise in the texture, so
//                                             it occupies h x w there
//               offset      "{x,y}"          centre of the trimmed picture minus centre of the
//                                             original, y up
//               sourceSize  "{w,h}"          original (untrimmed) size
//   metadata  dict
//               textureFileName  texture file, relative to the folder of the plist
//               size             "{w,h}"      texture size (informational)
// A missing key reads as zero / false; sourceSize defaults to the frame's size. A frame with a
// non-positive size or lying outside the texture is skipped with a diagnostic.
//
// Adding a list remembers which names came from which file so the list can be removed again.
// A name added twice keeps the newer frame.
#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/core/ref_ptr.h"
#include "engine/io/value.h"
#include "engine/nodes/sprite_frame.h"

namespace engine {

class Texture2D;

class SpriteFrameCache {
 public:
  static SpriteFrameCache& getInstance();

  // The texture named by the list's metadata (or the plist's name with ".png").
  bool addSpriteFramesWithFile(const std::string& plist);
  // The texture file given here, through the texture cache.
  bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
  bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
  bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

  void addSpriteFrame(SpriteFrame* frame, const std::string& name);
  // Null when unknown.
  SpriteFrame* getSpriteFrameByName(const std::string& name) const;

  // Removes the frames this list added, and any frame of the names the file lists (whoever
  // added it). A list that was never loaded or no longer exists is no error.
  void removeSpriteFramesFromFile(const std::string& plist);
  void removeSpriteFrameByName(const std::string& name);
  void removeSpriteFrames();
  size_t getSpriteFrameCount() const { return frames.size(); }

 private:
  SpriteFrameCache() = default;
  bool addFrames(const std::string& plist, const Value& dict, Texture2D* texture);

  std::map<std::string, RefPtr<SpriteFrame>> frames;
  std::map<std::string, std::set<std::string>> namesByFile;
};

}  // namespace engine
