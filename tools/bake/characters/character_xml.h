// The XML files the game reads for a character, written from its recipe and lesson plan:
// the lesson script <Name>/<Name>.xml, the 360 view <Name>/360.xml, the finale
// <Name>/Finish.xml and the colours screen <Name>/Start.xml; and the lists shared by all
// characters: Textures.xml, Carousel/Textures.xml and Sets.xml. Same input, same bytes.
#pragma once

#include <string>
#include <vector>

#include "tools/bake/characters/character_pictures.h"
#include "tools/bake/characters/lesson_plan.h"
#include "tools/bake/characters/recipe.h"
#include "tools/bake/characters/set_list.h"

namespace characters {

std::string lessonXml(const Recipe& recipe, const LessonPlan& plan);
std::string mode360Xml(const Recipe& recipe, const LessonPlan& plan, const FigureCamera& camera);
std::string finishXml(const Recipe& recipe, const LessonPlan& plan);
std::string startXml(const Recipe& recipe, const LessonPlan& plan);

// One group per character: its Full and Half atlas pages (paths without extension).
struct AtlasGroup {
  std::string name;
  std::vector<std::string> full, half;
};
std::string texturesXml(const std::vector<AtlasGroup>& groups);
// One element per set, each with its SD atlas pages.
std::string carouselTexturesXml(const std::vector<AtlasGroup>& sets);

std::string setsXml(const SetList& sets, const std::vector<Recipe>& recipes,
                    const std::vector<LessonPlan>& plans);

// "[Name]": the narration expression that plays one file.
std::string expressionFor(const std::string& file);

}  // namespace characters
