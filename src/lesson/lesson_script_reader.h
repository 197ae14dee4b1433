// LessonScriptReader: turns a character's lesson script, "<name>/<name>.xml", into its steps —
// an ActionNode for every `Action` element and a Disappearance for every `Disappearance`, in
// document order across the `Part` elements.
//
// Values: numbers go through strtod and are narrowed to float (no number reads as 0); a flag
// "compared with true" is true only for exactly "true", one "compared with false" is false only
// for exactly "false"; absent attributes and elements read as "". The narration is the `text` of
// the Audio child named by the current language, else of its `EN` child.
//
// A script that is not XML prints "Error parsing 3" and gives no steps. A step that breaks the
// limits the player relies on (no Conversion or Component, a Conversion with fewer images than
// the first, more components than the Action before it left, a frame not in the sprite-frame
// cache, a pauseAfterFrame past the images, a letter naming a loose component that will not be
// there) is left out with one line naming the file and the step; the rest of the lesson stays.
// The character's sprite sheets must therefore be loaded before reading.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lesson/player_node.h"

class LessonScriptReader {
 public:
  using Steps = std::vector<std::unique_ptr<PlayerNode>>;

  // "Bear" → "Bear/Bear.xml".
  static std::string pathFor(const std::string& character);
  // Reads the file through the search paths.
  static Steps read(const std::string& file);
  // `file` only names the script in diagnostics.
  static Steps parse(const std::string& text, const std::string& file);
};
