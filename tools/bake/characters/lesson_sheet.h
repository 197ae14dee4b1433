// The reviewer's contact sheet of a lesson: one row per step with the loose pieces after the
// step, the figure after it, and the step's English narration under them, so a lesson can be
// followed on paper.
#pragma once

#include <map>
#include <string>

#include "tools/bake/characters/lesson_plan.h"
#include "tools/bake/characters/recipe.h"
#include "tools/bake/clay/image.h"

namespace characters {

// `pictures` holds the full-size picture of every frame the lesson names.
clay::Image lessonSheet(const Recipe& recipe, const LessonPlan& plan,
                        const std::map<std::string, clay::Image>& pictures);

}  // namespace characters
