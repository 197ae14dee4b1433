// `bake check`: every asset that something names must be in the baked tree, and every frame
// must be in an atlas that the game has loaded by the time it is needed.
//
// What names assets:
// - assets/asset-list.txt, the names the code loads directly, in sections:
//     [required]  files (or "frame NAME" for a frame of a start-up atlas) that must exist
//     [pending]   the same, for content whose stage has not landed yet: reported, not failed
//     [startup]   atlas plists the game loads at launch; their frames count everywhere
// - "Textures.xml" groups and "Carousel/Textures.xml": each atlas's plist and one texture.
// - every other XML of the tree: attribute values and texts that end in an asset extension.
//   A picture name is satisfied by a file (from the tree's root or the XML's folder) or a
//   frame of a start-up atlas, a carousel atlas, or the atlas group named after the XML's
//   top folder (a character's own atlases).
// - every atlas plist: its texture exists and each frame lies inside it.
// - every character: its narration and its carousel card (check/character_check.h), and every
//   atlas under Carousel/ is listed in "Carousel/Textures.xml".
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bake {

struct CheckReport {
  int checked = 0;
  std::vector<std::string> misses;  // one line each
  std::vector<std::string> notes;   // pending entries
};

CheckReport checkAssets(const std::filesystem::path& sources, const std::filesystem::path& out);

}  // namespace bake
