/*
 * Turns a character's XML description into a ring of turnable pictures and a set of flying parts
 * with call-outs. read() does all the loading during construction: pictures first, then parts,
 * then the finish description, which needs the picture names and is stored in the current
 * character's config. Afterwards getNodes() hands out the nodes, showWithIndex() keeps one picture
 * visible through currentFrame, and prepare360() and cancel360() build actions for the caller to
 * run. Those two share partsShown, which tells the hiding whether the showing has begun.
 */
#include "finale/figure360.h"

#include <pugixml.hpp>

#include "app/parameters.h"
#include "audio/audio_constructor.h"
#include "engine/actions/actions.h"
#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "finale/finish_reader.h"
#include "finale/reading_helpers.h"
#include "lesson/current_animal_config.h"

namespace {

bool isLoaded(const std::string& frame) {
  return engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frame) != nullptr;
}

void leaveOut(const std::string& file, const char* what, const std::string& frame) {
  engine::Log::console(file + ": " + what + " \"" + reading::oneLine(frame) +
                       "\" is not in the loaded atlases, left out");
}

// A missing node or attribute reaches the helper as an empty string, since pugixml returns empty
// handles rather than null pointers.
float decimalOf(const pugi::xml_node& node, const char* name) {
  return reading::decimal(node.attribute(name).as_string());
}

int wholeOf(const pugi::xml_node& node, const char* name) {
  return reading::whole(node.attribute(name).as_string());
}

}  // namespace

std::string Figure360::pathFor(const std::string& character) {
  return character + "/360.xml";
}

Figure360::Figure360() {
  const CurrentAnimalConfig* config = CurrentAnimalConfig::instance;
  if (!config) return;  // no character, nothing to describe
  const std::string file = pathFor(config->name);
  read(engine::FileUtils::getInstance().getStringFromFile(file), file);
}

Figure360::Figure360(const std::string& description, const std::string& file) {
  read(description, file);
}

Figure360::~Figure360() {
  parts.clear();
  // getNodes() hands these nodes out, so they may have a parent by now and are detached from it.
  for (const auto& frame : frames)
    frame->removeFromParent();
}

void Figure360::read(const std::string& text, const std::string& file) {
  pugi::xml_document document;
  // On a parse error frames and parts stay empty and the config's final360 is left untouched.
  if (!document.load_buffer(text.data(), text.size())) {
    engine::Log::console("Error parsing 1");
    return;
  }
  const Parameters& p = *Parameters::getInstance();
  const CurrentAnimalConfig* config = CurrentAnimalConfig::instance;
  const pugi::xml_node mode = document.child("Mode360");

  std::vector<std::string> frameNames;
  for (const pugi::xml_node& img : mode.child("Figure360").children("img")) {
    const std::string source = img.attribute("src").as_string();
    if (!isLoaded(source)) {
      leaveOut(file, "picture", source);
      continue;
    }
    // The first picture found in the atlases, which need not be the first one listed.
    if (mainFigureImage.empty()) mainFigureImage = source;
    frameNames.push_back(source);
    Figure* figure = Figure::createWithSpriteFrameName(source);
    if (!figure) continue;
    figure->setScale(p.textureScale);
    if (config) {
      figure->setAnchorPoint(config->anchor);
      figure->setPosition(config->position);
    }
    // All pictures start hidden; showWithIndex() reveals one at a time.
    figure->setVisible(false);
    frames.emplace_back(figure);
  }

  const pugi::xml_node layout = mode.child("Parts360");
  const float scale = decimalOf(layout, "scale");
  const float height = decimalOf(layout, "height");
  const float g = p.layoutScale;
  // With g = 1, H = 1000 and a layout height of 1200, the limit is 900 and k is 900 / 1200 = 0.75;
  // a height of 800 keeps k at 1.
  const float H = float(p.visibleHeight);
  // A layout taller than 90 % of the screen shrinks as a whole.
  const float k = height * g > 0.9f * H ? 0.9f * H / (height * g) : 1.0f;

  for (const pugi::xml_node& element : layout.children("Part360")) {
    const std::string source = element.child("img").attribute("src").as_string();
    if (!isLoaded(source)) {
      leaveOut(file, "part", source);
      continue;
    }
    const pugi::xml_node rectangle = element.child("Frame").child("Rectangle");
    std::vector<engine::Vec2> points;
    for (const pugi::xml_node& point : rectangle.child("Line").children("Point"))
      points.emplace_back(float(wholeOf(point, "x")), float(wholeOf(point, "y")));
    const pugi::xml_node anchor = rectangle.child("Anchor");
    const std::string partName = element.attribute("partName").as_string();

    // Built before the part because the part takes ownership of it. Both receive k, so the
    // call-out shrinks together with its picture.
    auto frame = std::make_unique<Frame360>(
        wholeOf(rectangle, "x1"), wholeOf(rectangle, "y1"), wholeOf(rectangle, "x2"),
        wholeOf(rectangle, "y2"), points,
        engine::Vec2(decimalOf(anchor, "x"), decimalOf(anchor, "y")), partName, k);
    auto part = std::make_unique<Part360>(
        source, decimalOf(element, "x"), decimalOf(element, "y"), decimalOf(element, "delay") / 6,
        decimalOf(element, "time"), std::move(frame), scale * k, decimalOf(element, "rotate"), k);
    // A part without a sprite is dropped together with its frame, which lets getNodes(),
    // prepare360() and cancel360() use getSprite() without a check.
    if (part->getSprite()) parts.push_back(std::move(part));
  }

  if (!config) return;
  // Written through the instance because config points to const. release() hands the object over
  // to a pointer with the deleter type that final360 uses, and the assignment destroys any earlier
  // one.
  CurrentAnimalConfig::instance->final360 = std::unique_ptr<Final360, Final360Deleter>(
      FinishReader::read(FinishReader::pathFor(config->name), frameNames).release());
}

// The order is all pictures, then each part's sprite followed by its call-out layer. Despite being
// const, this also hides every call-out; prepare360() brings one back at the end of its sequence.
std::vector<engine::Node*> Figure360::getNodes() const {
  std::vector<engine::Node*> nodes;
  for (const auto& frame : frames)
    nodes.push_back(frame.get());
  for (const auto& part : parts) {
    nodes.push_back(part->getSprite());
    part->getFrame()->getLayer()->setVisible(false);
    nodes.push_back(part->getFrame()->getLayer());
  }
  return nodes;
}

void Figure360::showWithIndex(int index) {
  if (frames.empty()) return;
  const int count = static_cast<int>(frames.size());
  // Must come before currentFrame changes, or the old picture would stay visible beneath the new
  // one.
  frames[currentFrame]->setVisible(false);
  // The same as adding the count while negative and then taking the remainder, for any int.
  const int wrapped = (index % count + count) % count;
  // With 24 pictures, index -1 wraps to 23 and 24 wraps to 0. The sound plays only on a real
  // change, so showing index 0 right after cancelShowing() is silent.
  const bool changed = wrapped != currentFrame;
  currentFrame = wrapped;
  frames[currentFrame]->setVisible(true);
  if (changed) AudioConstructor::effect("360_v1", "SOUND_DESIGN_360");
}

void Figure360::cancelShowing() {
  if (!frames.empty()) frames[currentFrame]->setVisible(false);
  currentFrame = 0;
}

// Builds the action without running it: partsShown is cleared now and set only when the sequence
// starts. The parts fly in together, each flight bound to its own sprite, and the call-out whose
// part name equals key appears after the longest flight. The steps capture this and a raw frame
// pointer, so the object must outlive the action.
engine::FiniteTimeAction* Figure360::prepare360(const std::string& key) {
  partsShown = false;
  std::vector<engine::FiniteTimeAction*> flights;
  for (const auto& part : parts)
    flights.push_back(engine::TargetedAction::create(part->getSprite(), part->showAction()));
  // Stays null when no part matches key, and the last step then shows nothing; among equal names
  // the first part wins.
  Frame360* callOut = nullptr;
  for (const auto& part : parts)
    if (part->getFrame()->getPartName() == key) {
      callOut = part->getFrame();
      break;
    }
  return engine::Sequence::create(engine::CallFunc::create([this] { partsShown = true; }),
                                  engine::Spawn::create(flights),
                                  engine::CallFunc::create([callOut] {
                                    if (callOut) callOut->getLayer()->setVisible(true);
                                  }));
}

// Call-outs vanish at the call itself, while the parts fly out only when the returned action runs.
// The result is null when there are no parts, so the caller must check it.
engine::FiniteTimeAction* Figure360::cancel360(const std::string& /*name*/) {
  for (const auto& part : parts)
    part->getFrame()->getLayer()->setVisible(false);
  if (parts.empty()) return nullptr;
  std::vector<engine::FiniteTimeAction*> flights;
  // partsShown is read here, while building, so hideAction() gets the state at the time of this
  // call; the flag is cleared only after the last flight has ended.
  for (const auto& part : parts)
    flights.push_back(
        engine::TargetedAction::create(part->getSprite(), part->hideAction(partsShown)));
  return engine::Sequence::create(engine::Spawn::create(flights),
                                  engine::CallFunc::create([this] { partsShown = false; }));
}
