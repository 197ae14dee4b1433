// PhotoFont: the font file a text of the photo card is drawn in. A parent may type a name in
// any script of the game's languages, so the card font (PHOTO_FONT, Latin and Cyrillic) is
// used while it has every character of the text; otherwise the first of the game's other
// fonts that has them all (Hangul, Chinese, Japanese; each also has Latin), and when none has
// them all, the one missing the fewest. A label keeps one font, so a text mixing Hangul with
// Cyrillic shows the characters of one of them as empty boxes.
#pragma once

#include <string>
#include <vector>

class PhotoFont {
 public:
  // The font files tried, in order: PHOTO_FONT first.
  static std::vector<std::string> candidates();
  static std::string forText(const std::string& text, float size);
};
