// TextureLoader: the atlas lists. "Textures.xml" names, per character, the atlases its colours
// screen and lesson need; "Carousel/Textures.xml" names the carousel's. Loading an atlas adds
// the frames of its frame list to the sprite-frame cache, with the first texture file of
// ".png", ".pvr", ".pvr.ccz", ".pkm" that exists.
//
// - List:  <Textures><GROUP><Full|Half><atlass src="path/without/extension"/>…</…></…></Textures>
//   A group is matched by its exact element name; the variant is Full when textureScale equals
//   layoutScale, Half otherwise, for loading and removing alike.
// - Every failure is quiet: a missing or malformed list, group or variant loads nothing; an
//   atlas without any texture file is skipped; a missing src is the empty path.
// - Builds on the engine's file utilities and sprite-frame cache, and on Parameters' scales.
//   Engine thread only.
#pragma once

#include <string>

class TextureLoader {
 public:
  // Loads every atlas of group `name` in the variant the scales choose.
  static void parseAndLoad(std::string name);
  // Removes from the sprite-frame cache the frames that the group's frame lists name. Textures
  // are left to the texture cache.
  static void remove(const std::string& name);

  // The carousel's way: the `variant` child of every child of the list's root, whatever the
  // children's names, loaded in document order.
  static void loadEveryGroup(const std::string& listFile, const std::string& variant);

  // One atlas: src + ".plist" with the first existing texture; false (quietly) when there is
  // no texture file or no frame list.
  static bool loadAtlas(const std::string& src);
  // A sheet whose frame list and texture are named outright (the start-up sheets); false
  // (quietly) when either file is missing.
  static bool loadSheet(const std::string& plist, const std::string& texture);
  // The first of src + ".png", ".pvr", ".pvr.ccz", ".pkm" that exists; "" when none does.
  static std::string textureFileFor(const std::string& src);

  // "Full" or "Half", as the current scales choose.
  static std::string variantName();
};
