/*
 * Parses the finale description with pugixml and gathers its values into one Final360. read loads
 * the text and passes it to parse, which does the rest. Absent elements and attributes read as
 * empty text or 0, so a sparse description still yields a finale; only unparsable XML or a lack of
 * turn pictures gives null.
 */
#include "finale/finish_reader.h"

#include <pugixml.hpp>

#include "app/parameters.h"
#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "finale/reading_helpers.h"

namespace {

// Keeps document order, which is the order the pictures play in. A missing element gives an empty
// list.
std::vector<std::string> sourcesOf(const pugi::xml_node& node) {
  std::vector<std::string> names;
  for (const pugi::xml_node& img : node.children("img"))
    names.push_back(img.attribute("src").as_string());
  return names;
}

// The fallback to "EN" covers a missing language element, a missing text attribute and an empty
// one alike.
std::string textFor(const pugi::xml_node& node, const std::string& language) {
  std::string text = node.child(language.c_str()).attribute("text").as_string();
  if (text.empty()) text = node.child("EN").attribute("text").as_string();
  return text;
}

}  // namespace

std::string FinishReader::pathFor(const std::string& character) {
  return character + "/Finish.xml";
}

std::unique_ptr<Final360> FinishReader::read(const std::string& file,
                                             const std::vector<std::string>& turnFrameNames) {
  return parse(engine::FileUtils::getInstance().getStringFromFile(file), file, turnFrameNames);
}

std::unique_ptr<Final360> FinishReader::parse(const std::string& text, const std::string& file,
                                              const std::vector<std::string>& turnFrameNames) {
  pugi::xml_document document;
  if (!document.load_buffer(text.data(), text.size())) {
    engine::Log::console("Error parsing 2");
    return nullptr;
  }
  const std::string language = Parameters::getInstance()->getLanguage();
  const pugi::xml_node finish = document.child("Finish");
  const pugi::xml_node animation = finish.child("Animation");
  const pugi::xml_node lipsAudio = finish.child("LipsAudio");

  float interval = reading::decimal(animation.attribute("interval").as_string());
  // A missing, non-numeric or NaN interval has already become 0 in reading::decimal, so this one
  // test catches those as well as negatives.
  if (interval <= 0) interval = Final360::kDefaultInterval;

  auto final360 = std::make_unique<Final360>(
      sourcesOf(animation), animation.attribute("audio").as_string(), turnFrameNames,
      sourcesOf(finish.child("Lips")), textFor(lipsAudio, language),
      reading::decimal(lipsAudio.attribute("pitch").as_string()),
      reading::decimal(lipsAudio.attribute("speed").as_string()),
      textFor(finish.child("DoneAudio"), language), interval);
  // Checked on the built object rather than on turnFrameNames, because Final360 drops names that
  // are not in the sprite-frame cache: a full list of names can still leave nothing to turn.
  if (final360->turnFrames.empty()) {
    engine::Log::console(reading::oneLine(file) + ": no 360 picture to turn, so no finale");
    return nullptr;
  }
  return final360;
}
