// Clay's 360 mode: a finger put down outside the three buttons pauses the step, widens the
// figure area to the whole screen, slides the next and previous buttons off, drops the
// character's name in as a title and flies the figure's parts into the 360 view; dragging
// turns the figure 46 frames per inch of travel; lifting the finger undoes it all.
//
// A character without 360 pictures has nothing to turn: the touch is ignored and the step
// plays on.
#include <cctype>
#include <cmath>

#include "app/localizable_string.h"
#include "app/parameters.h"
#include "audio/audio_constructor.h"
#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/io/settings_store.h"
#include "engine/services/analytics.h"
#include "lesson/current_animal_config.h"
#include "modelling/clay.h"
#include "modelling/dark_stripe_layer.h"
#include "modelling/main_figure_layer.h"

namespace {

std::string characterName() {
  return CurrentAnimalConfig::instance ? CurrentAnimalConfig::instance->name : "";
}

engine::Color3B characterColor() {
  return CurrentAnimalConfig::instance ? CurrentAnimalConfig::instance->color
                                       : engine::Color3B{255, 255, 255};
}

std::string upperCase(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A call-out is a layer of segments and a label; all of it has to rise together.
void setGlobalZOrderOfTree(engine::Node* node, float z) {
  node->setGlobalZOrder(z);
  for (engine::Node* child : node->getChildren())
    setGlobalZOrderOfTree(child, z);
}

engine::FiniteTimeAction* openSound() {
  return AudioConstructor::effect("open_360", "HANDS");
}

}  // namespace

int Clay::frameIndexForDrag(const engine::Vec2& dragStart, const engine::Vec2& point, float dpi) {
  const double travel = (dragStart.x - point.x) + (dragStart.y - point.y);
  return static_cast<int>(std::trunc(-FRAMES_PER_INCH * travel / dpi));
}

void Clay::addViewNodes() {
  for (engine::Node* node : figure360.getNodes()) {
    setGlobalZOrderOfTree(node, OVERLAY_Z);
    addChild(node, dynamic_cast<Figure*>(node) ? 6 : 15);
  }
}

void Clay::setBackdropOverStep(bool over) {
  whitePanel->setGlobalZOrder(over ? BACKDROP_Z_360 : -1.0f);
  if (mainFigureLayer)
    mainFigureLayer->setGlobalZOrder(over ? BACKDROP_Z_360 : MainFigureLayer::GLOBAL_Z);
  // The stripe stays just above the grey, as outside the mode.
  if (darkStripe)
    darkStripe->setGlobalZOrder(over ? BACKDROP_Z_360 + 0.1f : DarkStripeLayer::GLOBAL_Z);
}

void Clay::prepareForPrepare360(const engine::Vec2& point) {
  if (!figure360.canShow()) return;
  dragStart = point;
  setBoost(0);
  prepareFor360();
  figure360.showWithIndex(0);
}

engine::FiniteTimeAction* Clay::layoutChanges(bool into360) {
  const Parameters& p = *Parameters::getInstance();
  const auto W = static_cast<float>(p.visibleWidth);
  const auto F = static_cast<float>(p.figureAreaWidth);
  const float g = p.layoutScale;
  const engine::Size arrow = nextButton->getContentSize();
  const ButtonPlaces places =
      buttonPlaces(p.visibleWidth, p.visibleHeight, g, homeButton->getContentSize());
  const engine::Vec2 next =
      into360 ? engine::Vec2(W + arrow.width * g, arrow.height * g * 0.5f) : places.next;
  const engine::Size prevSize = prevButton->getContentSize();
  const engine::Vec2 prev =
      into360 ? engine::Vec2(-prevSize.width * g, prevSize.height * g * 0.5f) : places.prev;
  return engine::Spawn::create(
      engine::TargetedAction::create(
          whitePanel, engine::ScaleTo::create(0.1f, into360 ? W : F, whitePanel->getScaleY())),
      engine::TargetedAction::create(figureArea,
                                     engine::ScaleTo::create(0.1f, into360 ? W / F : 1.0f, 1.0f)),
      engine::TargetedAction::create(nextButton, engine::MoveTo::create(0.1f, next)),
      engine::TargetedAction::create(prevButton, engine::MoveTo::create(0.1f, prev)));
}

void Clay::prepareFor360() {
  if (tutorial && tutorial->isVisible()) {
    tutorial->stopAllActions();
    tutorial->setVisible(false);
    engine::SettingsStore& settings = engine::SettingsStore::getInstance();
    settings.setBoolForKey("SHOW_TUTORIAL", false);
    settings.flush();
  }
  engine::Analytics::getInstance().logEvent("360 mode", {{"figure", characterName()}});
  in360 = true;
  if (figure) figure->setVisible(false);
  setBackdropOverStep(true);
  engine::FiniteTimeAction* layout = layoutChanges(true);

  if (title360) {
    title360->stopAllActions();
    title360->removeFromParent();
  }
  title360 = Title::createWithTextAndColor(LocalizableString::get(upperCase(characterName())),
                                           characterColor(), "360");
  std::vector<engine::FiniteTimeAction*> together;
  if (title360) {
    const float F = static_cast<float>(Parameters::getInstance()->figureAreaWidth);
    title360->setPosition(title360->getHomePosition() + engine::Vec2(0, 100));
    while (title360->getBoundingBox().size.width > 0.9f * F && title360->getScale() > 0)
      title360->setScale(title360->getScale() - 0.1f);
    title360->setRotation(-30);
    title360->setGlobalZOrder(OVERLAY_Z);
    addChild(title360.get(), 20);
    together.push_back(titleEntry(title360.get()));
  }
  together.push_back(engine::Sequence::create(layout, figure360.prepare360(partTitleKey)));
  together.push_back(openSound());
  figureArea->stopAllActions();
  figureArea->runAction(engine::Spawn::create(together));
}

void Clay::move360(const engine::Vec2& point) {
  figure360.showWithIndex(
      frameIndexForDrag(dragStart, point, engine::Director::getInstance()->getScreenDpi()));
}

void Clay::clearAfter360() {
  in360 = false;
  if (figure) figure->setVisible(true);
  if (title360) {
    title360->stopAllActions();
    title360->removeFromParent();
    title360 = nullptr;
  }
  // The step comes back into view once the backgrounds are back in the figure area.
  engine::FiniteTimeAction* layout = engine::Sequence::create(
      layoutChanges(false), engine::CallFunc::create([this] { setBackdropOverStep(false); }));
  engine::FiniteTimeAction* sequence = layout;
  if (engine::FiniteTimeAction* closing = figure360.cancel360(characterName()))
    sequence = engine::Sequence::create(engine::Spawn::create(closing, openSound()), layout);
  figureArea->stopAllActions();
  figureArea->runAction(sequence);
  figure360.cancelShowing();
}
