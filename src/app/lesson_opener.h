// LessonOpener: the developer's way straight into a lesson, `glebnik --open NAME`. It does what
// choosing the character in the menus does: the character's atlases are loaded, the current
// character configuration is filled from "<Name>/Start.xml" as the clay colours screen fills
// it, and the modelling scene is pushed over the set carousel, opened on the character's set with
// the character centred, so closing the lesson returns to the carousel in character mode.
//
// NAME is a character of the game's own sets in "Sets.xml", in any case ("bunny", "BUNNY").
// Builds on the file search paths, TextureLoader, CurrentAnimalConfig, Sets and Clay.
#pragma once

#include <string>
#include <vector>

namespace engine {
class Scene;
}

class LessonOpener {
 public:
  // The characters of the own sets in "Sets.xml", upper case as written there, in file order;
  // none when the list cannot be read ("Error parsing 4").
  static std::vector<std::string> knownCharacters();
  // The character's folder and texture group: "bUNNY" → "Bunny".
  static std::string folderName(const std::string& name);
  // The known character NAME stands for, upper case; "" when none.
  static std::string findCharacter(const std::string& name);
  // Loads the atlases and makes the configuration; without a readable "Start.xml" ("Error
  // parsing 5") there is no configuration, as on the colours screen.
  static void prepareCharacter(const std::string& folder);
  // The base scene runs and the lesson is pushed over it. False, after one line on stderr
  // naming the known characters, when NAME is none of them.
  static bool open(const std::string& name);
  // The diagnostic for an unknown NAME.
  static std::string unknownCharacterMessage(const std::string& name);
};
