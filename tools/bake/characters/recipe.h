// A character recipe, assets/characters/<Name>/recipe.txt: everything the character stage
// needs to write a character's lesson, 360 view, finale, colours screen, pictures, carousel
// card and narration. The format is documented in assets/README.md; this header holds the
// parsed form. Clay pieces keep the clay renderer's own piece text, so a recipe can be tried
// out with clay-preview line by line.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/languages.h"

namespace characters {

// The languages the lessons are narrated in (app/languages.h); every phrase needs all of them.
using ::narrationLanguages;

// Narration text by language code ("EN", "DE", …). The English text is also the key of the
// phrase in the character's translation tables (narration_table.h).
using Narration = std::map<std::string, std::string>;

// A named clay piece in the renderer's piece syntax (the words after "piece" in figure text).
struct ClayPiece {
  std::string name;
  std::string text;  // e.g. "ball color=white radius=0.4"
  int line = 0;
};

// A pose change in the renderer's syntax (the words after "pose").
struct Motion {
  int frames = 0;
  float interval = 0.0f;
  std::vector<std::string> poses;
};

struct ClayBall {
  std::string color;  // palette name or #rrggbb
  int key = 0;        // mixing key of the colours screen
};

struct Carousel {
  float x = 0, y = 0;
  int layer = 1;
  float paralax = 1.0f;
  float imgScale = 0.5f;
  float offsetX = 0, offsetY = 0;  // how far the picture moves when the set opens
  float shiftX = 0, shiftY = 0;    // carouselShiftX / Y
  float f360X = 0, f360Y = 0;      // F360 offsetX / offsetY
  float animX = 0, animY = 0;      // Animation offsetX / offsetY
  float interval = 0.0f;           // idle animation seconds per frame
  int frames = 19;                 // turning frames of the card
};

struct Conversion {
  std::vector<std::string> looks;  // one per component; "-" = the piece is used up
};

struct Step {
  enum class Kind { Action, Join };
  Kind kind = Kind::Action;
  int line = 0;
  std::string part;  // title key of the body part
  Narration say;
  // Action
  std::string hands;  // "" plain hands, "NAME", "NAME/45", "EMPTY"
  bool autoNext = false;
  bool mirror = false;
  bool repeatAudio = true;
  float handRotate = 0, offsetX = 0, offsetY = 0;
  float copyTime = 0.4f;  // alphaTimeForCopy
  float fadeTime = 0.6f;  // alphaTime of component 0
  std::string tag;
  std::vector<Conversion> conversions;
  // Join
  std::vector<std::string> pieces;  // figure pieces that join the figure
  std::string select;               // which loose pieces fly: "", "c+", "ace", "b"
  bool rotate = false;
  bool joke = false;
  std::string customAudio;
  std::vector<float> turns{0.0f};  // yaw of each figure frame; the last must be 0
  int pauseAfterFrame = 0;
  float pauseTime = 0.0f;
  float delay = 0.2f;
  float flightTime = 0.6f;
  float frameInterval = 0.12f;
};

struct Recipe {
  std::string name;  // first letter upper case, the rest lower case
  std::string color = "1e8d8f";
  float anchorX = 0.5f, anchorY = 0.5f;
  float persOffsetX = 0, persOffsetY = 0;
  int figureSize = 512;  // full-resolution pixels of a figure picture
  int turnFrames = 36;
  float claysScale = 0.8f, claysAnchorY = 0.5f;
  std::vector<ClayBall> clays;
  Carousel carousel;
  float voicePitch = 0, voiceSpeed = 0;
  Narration voice, start, claysSay;
  std::vector<Narration> praise;              // alternatives
  std::map<std::string, std::string> sounds;  // "idle", "finish", "joke" -> sox effects
  Motion idle, finish, mouth;
  std::vector<ClayPiece> pieces;  // the finished figure, in joining order of the lesson
  std::vector<ClayPiece> looks;   // loose pieces as they lie on the table
  std::vector<Step> steps;
  std::filesystem::path source;
  std::map<std::string, int> englishLines;  // each say EN text -> its first line

  // Every phrase of the character, in the order the narration files are named.
  std::vector<Narration*> narrations();
  std::vector<const Narration*> narrations() const;

  const ClayPiece* piece(const std::string& n) const;
  const ClayPiece* look(const std::string& n) const;
};

// Throws bake::BakeError "file:line: what is wrong" for anything it cannot use, including
// lessons that break the limits the lesson player relies on. Every phrase needs its `say EN`;
// the other languages may come from the translation tables.
Recipe parseRecipe(const std::string& text, const std::filesystem::path& source);
// The recipe with the translations of its folder's narration/<LANG>.tsv added; every phrase then
// needs a text in every narration language.
Recipe readRecipe(const std::filesystem::path& file);

}  // namespace characters
