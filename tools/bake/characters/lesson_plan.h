// What a recipe's lesson shows, step by step: the frame names of the loose pieces and of the
// figure, the pieces on the figure after each join, and every picture the character needs.
// The XML writers and the renderer both work from this plan, so names never disagree.
#pragma once

#include <string>
#include <vector>

#include "tools/bake/characters/recipe.h"

namespace characters {

struct Picture {
  enum class Kind { Look, Figure, Part, Blank };
  Kind kind = Kind::Figure;
  std::string frame;                // sprite-frame name
  std::string look;                 // Look
  std::vector<std::string> pieces;  // Figure, Part
  float yaw = 0;
  const Motion* motion = nullptr;  // pose of the figure, scaled by `weight`
  float weight = 0;
  int size = 0;  // Figure: square side in pixels (carousel pictures are smaller)
};

struct StepPlan {
  std::vector<std::vector<std::string>> conversions;  // Action: frame per component
  std::vector<std::string> figureFrames;              // Join: frames of the figure sequence
  std::vector<std::string> before;                    // loose frames before the step
  std::string figureBefore;                           // figure frame before the step
  std::string narration;                              // narration file name
};

struct PartPlan {
  std::string title;
  std::vector<std::string> pieces;
  std::string frame;
};

struct LessonPlan {
  std::vector<StepPlan> steps;
  std::vector<PartPlan> parts;          // in lesson order
  std::vector<std::string> turnFrames;  // 360 view and finale turn
  std::vector<std::string> finishFrames, lipsFrames;
  std::vector<std::string> carouselTurn, idleFrames;
  std::string card, cardBlurred, figureFinal, blank;
  std::vector<Picture> lessonPictures;    // the character's own atlases
  std::vector<Picture> carouselPictures;  // the carousel atlas (blurred card made from `card`)
};

LessonPlan planLesson(const Recipe& recipe);

// Narration names, one per phrase: <Name>_s01 … for steps, and these.
std::string narrationName(const Recipe& recipe, const std::string& what);

// Every phrase to speak: name → text, for one language.
std::vector<std::pair<std::string, std::string>> phrases(const Recipe& recipe,
                                                         const std::string& language);

}  // namespace characters
