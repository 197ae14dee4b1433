/*
 * Joins the narration, the animation of each component in order and a closing callback into one
 * sequence. The end state is worked out in the constructor, and getPNode copies it into the record
 * it returns.
 */
#include "lesson/disappearance.h"

#include <algorithm>

#include "audio/audio_constructor.h"
#include "engine/actions/actions.h"

Disappearance::Disappearance(std::vector<std::unique_ptr<DisappearanceComponent>> components,
                             const std::string& partType, const std::string& audioText)
    : partType(partType), audioText(audioText), components(std::move(components)) {
  // Goes through this->components because the parameter of the same name has already been moved
  // from.
  hasJoke = std::any_of(this->components.begin(), this->components.end(),
                        [](const auto& component) { return component->joke; });
  if (!this->components.empty()) finalState.lastFigure = this->components.back()->getLastImage();
}

PNode Disappearance::getPNode(const GPNode& g) {
  // Set again on each call, since the callback of an earlier sequence may have left it true.
  skippable = !hasJoke;

  std::vector<engine::FiniteTimeAction*> steps;
  // Spoken whatever the speed, unlike an Action's narration.
  if (!audioText.empty()) steps.push_back(AudioConstructor::narration(audioText, ""));
  for (const auto& component : components)
    steps.push_back(component->getAnimation(g.sprites, g.figure.get()));
  steps.push_back(engine::CallFunc::create([this] { skippable = true; }));

  PNode record;
  record.isDisappearance = true;
  record.partType = partType;
  record.figure = g.figure;
  record.finalState = finalState;
  record.action = engine::Sequence::create(steps);
  return record;
}
