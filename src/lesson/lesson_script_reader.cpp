/*
 * Turns the XML text of a lesson into a list of playable steps in script order. read loads the
 * text and hands it to parse, where one Reading object visits the Part elements and builds a step
 * from each Action or Disappearance. That object carries the figure image and the count of loose
 * components forward, because a step is checked against what the kept steps before it leave
 * behind. A step that fails its checks is reported on standard output and leaves this carried
 * state as it was.
 */
#include "lesson/lesson_script_reader.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <pugixml.hpp>

#include "app/parameters.h"
#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "lesson/action_node.h"
#include "lesson/disappearance.h"

namespace {

// strtod narrowed to float; beyond float's range it is the infinity IEEE narrowing gives.
float number(const char* text) {
  // strtod gives 0 for text that does not start with a number, so a missing attribute or element,
  // which pugixml returns as empty text, reads as 0.
  const double v = std::strtod(text, nullptr);
  if (v > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (v < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

// strtod truncated toward zero; out of int's range (or NaN) would be undefined, so it clamps.
int wholeNumber(const char* text) {
  const double v = std::strtod(text, nullptr);
  // NaN fails both range comparisons below and would reach the cast, so it has to be caught first.
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

// Needs the exact text "true"; a missing attribute counts as false.
bool isTrue(const pugi::xml_attribute& a) {
  return std::strcmp(a.as_string(), "true") == 0;
}

// The opposite default: a missing attribute counts as true, and only the exact text "false" turns
// it off.
bool isNotFalse(const pugi::xml_attribute& a) {
  return std::strcmp(a.as_string(), "false") != 0;
}

// pugixml returns empty nodes and attributes for missing ones, so the chained lookups need no
// checks. Missing or empty text in the chosen language falls back to EN, and without that the
// result is "".
std::string audioTextOf(const pugi::xml_node& step, const std::string& language) {
  const pugi::xml_node audio = step.child("Audio");
  std::string text = audio.child(language.c_str()).attribute("text").as_string();
  if (text.empty()) text = audio.child("EN").attribute("text").as_string();
  return text;
}

bool isLoaded(const std::string& frame) {
  return engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frame) != nullptr;
}

// One line, whatever the script put into the names it quotes.
std::string oneLine(std::string text) {
  // The cast matters where char is signed: bytes of UTF-8 letters would be negative there and
  // would be blanked along with the control characters.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < ' ') c = ' ';
  return text;
}

// Walks the script, keeping what the next step will see before it.
class Reading {
 public:
  explicit Reading(const std::string& file)
      : file(file), language(Parameters::getInstance()->getLanguage()) {}

  void visitPart(const pugi::xml_node& part) {
    const std::string partType = part.attribute("type").as_string();
    for (const pugi::xml_node& step : part.children()) {
      if (std::strcmp(step.name(), "Action") == 0) {
        // Counted before the step is read, so a rejected step still uses up its number and
        // messages match the position in the script. The count runs on across Parts, and other
        // elements do not add to it.
        ++stepNumber;
        readAction(step, partType);
      } else if (std::strcmp(step.name(), "Disappearance") == 0) {
        ++stepNumber;
        readDisappearance(step, partType);
      }
    }
  }

  LessonScriptReader::Steps steps;

 private:
  void reject(const char* kind, const std::string& partType, const std::string& reason) const {
    // The text is passed as an argument to "%s", so a percent sign in a quoted name is printed as
    // it stands.
    std::printf("%s\n", oneLine("Lesson script " + file + ": step " + std::to_string(stepNumber) +
                                " (" + kind + " in Part \"" + partType + "\") left out: " + reason)
                            .c_str());
  }

  void readAction(const pugi::xml_node& step, const std::string& partType) {
    std::vector<std::unique_ptr<Conversion>> conversions;
    for (const pugi::xml_node& element : step.children("Conversion")) {
      auto conversion = std::make_unique<Conversion>();
      for (const pugi::xml_node& img : element.children("img"))
        conversion->images.push_back(img.attribute("src").as_string());
      conversion->startAlphaTime = number(element.child("startAlphaTime").text().get());
      conversion->alphaTime = number(element.child("alphaTime").text().get());
      conversion->startAlphaTimeForCopy =
          number(element.child("startAlphaTimeForCopy").text().get());
      conversions.push_back(std::move(conversion));
    }
    const std::string audioText = audioTextOf(step, language);

    // Checked before the ActionNode is built, because building it moves the conversions away.
    const std::string reason = checkConversions(conversions);
    if (!reason.empty()) return reject("Action", partType, reason);

    auto action = std::make_unique<ActionNode>(
        partType, step.attribute("type").as_string(), number(step.attribute("time").as_string()),
        number(step.attribute("alphaTimeForCopy").as_string()),
        number(step.attribute("handRotate").as_string()),
        number(step.attribute("offsetX").as_string()),
        number(step.attribute("offsetY").as_string()), isTrue(step.attribute("autoNext")),
        isTrue(step.attribute("handMirroring")), isNotFalse(step.attribute("needRepeatAudio")),
        std::move(conversions), lastImage, audioText, step.attribute("tag").as_string());
    // Read from the action's own end state, and before the action is moved into steps.
    componentsLeft = static_cast<int>(action->finalState.images.size());
    afterAction = true;
    steps.push_back(std::move(action));
  }

  std::string checkConversions(const std::vector<std::unique_ptr<Conversion>>& conversions) const {
    if (conversions.empty()) return "it has no Conversion";
    // The image count of the first Conversion is the number of components in the step; the
    // emptiness check above must come before front().
    const size_t n = conversions.front()->images.size();
    if (n == 0) return "its first Conversion has no img";
    // Applies only when the last kept step was an Action. If that Action leaves 3 components, this
    // one may have up to 3, and 4 are rejected. At the start or after a Disappearance the number
    // is free.
    if (afterAction && static_cast<int>(n) > componentsLeft)
      return std::to_string(n) + " components, but the Action before it leaves " +
             std::to_string(componentsLeft);
    for (size_t k = 0; k < conversions.size(); ++k) {
      const std::vector<std::string>& images = conversions[k]->images;
      // Later conversions may list more images than the first, but not fewer: with 3 in the first,
      // 2 are rejected and 4 pass. Surplus images must still be loaded.
      if (images.size() < n)
        return "Conversion " + std::to_string(k + 1) + " has " + std::to_string(images.size()) +
               " img, fewer than the " + std::to_string(n) + " of the first";
      for (const std::string& image : images)
        if (!isLoaded(image))
          return "frame \"" + image + "\" of Conversion " + std::to_string(k + 1) +
                 " is not loaded";
    }
    return "";
  }

  void readDisappearance(const pugi::xml_node& step, const std::string& partType) {
    // rotate is an attribute of the whole step and is handed to each of its components.
    const bool rotate = isTrue(step.attribute("rotate"));
    std::vector<std::unique_ptr<DisappearanceComponent>> components;
    std::string reason;
    for (const pugi::xml_node& element : step.children("Component")) {
      std::vector<std::string> images;
      for (const pugi::xml_node& img : element.children("img"))
        images.push_back(img.attribute("src").as_string());
      // Kept as text to tell a missing delay from a written zero: "" gives 0.2, while "0" gives 0.
      const char* delayText = element.attribute("delay").as_string();
      auto component = std::make_unique<DisappearanceComponent>(
          element.attribute("type").as_string(), number(element.attribute("time").as_string()),
          number(element.attribute("interval").as_string()), images, rotate,
          number(element.attribute("startTime").as_string()),
          wholeNumber(element.attribute("pauseAfterFrame").as_string()),
          number(element.attribute("pauseTime").as_string()),
          number(element.attribute("startHopTime").as_string()), isTrue(element.attribute("joke")),
          element.attribute("customAudio").as_string(), *delayText ? number(delayText) : 0.2f);
      // Only the first problem found is reported. The + 1 makes the component number in the
      // message start at 1.
      if (reason.empty())
        reason = checkComponent(*component, images, static_cast<int>(components.size()) + 1);
      components.push_back(std::move(component));
    }
    const std::string audioText = audioTextOf(step, language);

    if (components.empty()) reason = "it has no Component";
    if (!reason.empty()) return reject("Disappearance", partType, reason);
    // Has to run before componentsLeft is cleared, since letters are checked against the count
    // before this step, and before components is moved into the Disappearance.
    warnAboutMissingLetters(components, partType);

    // Only a step that is kept changes the figure image the next Actions are given.
    lastImage = components.back()->getLastImage();
    // Nothing is left loose after a joining. Clearing afterAction as well keeps this 0 from
    // limiting the next Action, which brings its own number of components.
    componentsLeft = 0;
    afterAction = false;
    steps.push_back(std::make_unique<Disappearance>(std::move(components), partType, audioText));
  }

  std::string checkComponent(const DisappearanceComponent& component,
                             const std::vector<std::string>& images, int number) const {
    const std::string which = "Component " + std::to_string(number);
    if (images.empty()) return which + " has no img";
    for (const std::string& image : images)
      if (!isLoaded(image)) return "frame \"" + image + "\" of " + which + " is not loaded";
    // A pause equal to the number of images is allowed and falls after the last frame, so 3 images
    // accept 0 to 3.
    if (component.pauseAfterFrame < 0 ||
        component.pauseAfterFrame > static_cast<int>(images.size()))
      return which + " pauses after frame " + std::to_string(component.pauseAfterFrame) + " of " +
             std::to_string(images.size());
    return "";
  }

  // A selection letter that names no loose component only loses that flight: the narration,
  // the figure frames and the title of the step still play, so the step is kept and told.
  void warnAboutMissingLetters(
      const std::vector<std::unique_ptr<DisappearanceComponent>>& components,
      const std::string& partType) const {
    for (size_t k = 0; k < components.size(); ++k) {
      const std::string& type = components[k]->type;
      for (char letter : DisappearanceComponent::namingLetters(type)) {
        const int index = DisappearanceComponent::letterIndex(letter);
        // With 2 components left, a and b pass and c is reported. For "a+" only the a is looked
        // at.
        if (index >= 0 && index < componentsLeft) continue;
        std::printf("%s\n",
                    oneLine("Lesson script " + file + ": step " + std::to_string(stepNumber) +
                            " (Disappearance in Part \"" + partType + "\"): Component " +
                            std::to_string(k + 1) + " type \"" + type +
                            "\" names a component that is not "
                            "there (" +
                            std::to_string(componentsLeft) +
                            " lie beside the figure); that "
                            "flight is skipped")
                        .c_str());
        // One message per component is enough, even if several of its letters name nothing.
        break;
      }
    }
  }

  const std::string file;
  const std::string language;
  int stepNumber = 0;
  // The figure image an Action is given: the last img of the last kept Disappearance.
  std::string lastImage = "white.png";
  // Loose components lying beside the figure before the next step (the start state has one).
  int componentsLeft = 1;
  bool afterAction = false;
};

}  // namespace

// For example, "cat" gives "cat/cat.xml".
std::string LessonScriptReader::pathFor(const std::string& character) {
  return character + "/" + character + ".xml";
}

LessonScriptReader::Steps LessonScriptReader::read(const std::string& file) {
  return parse(engine::FileUtils::getInstance().getStringFromFile(file), file);
}

LessonScriptReader::Steps LessonScriptReader::parse(const std::string& text,
                                                    const std::string& file) {
  pugi::xml_document document;
  // Text that does not parse yields an empty list, so the caller gets no steps rather than an
  // error value.
  if (!document.load_buffer(text.data(), text.size())) {
    engine::Log::console("Error parsing 3");
    return {};
  }
  Reading reading(file);
  // Without a Figure root the child is an empty node, the loop does not run and the list is empty.
  for (const pugi::xml_node& part : document.child("Figure").children("Part"))
    reading.visitPart(part);
  // steps is a member of a local object, so a plain return would copy it; the explicit move hands
  // the list over instead.
  return std::move(reading.steps);
}
