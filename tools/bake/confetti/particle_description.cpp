/*
 * Validates a particle description without changing it. One walk over the dictionary checks each
 * key's name and the type of its value, and collects the numbers and the texture name. The checks
 * that need a value's meaning follow, on what was collected. The first problem found throws, so a
 * description with several mistakes reports them one bake at a time.
 */
#include "tools/bake/confetti/particle_description.h"

#include <cstdlib>
#include <map>

#include <pugixml.hpp>

#include "tools/bake/core/bake_error.h"

namespace bake {

namespace {

// Every key the engine's particle reader looks at; all but two hold numbers.
const std::set<std::string>& numberKeys() {
  // Built on the first call and shared from then on; initialising a local static is thread-safe,
  // so products on different workers may call this at once.
  static const std::set<std::string> keys = [] {
    std::set<std::string> k = {"emitterType",
                               "maxParticles",
                               "duration",
                               "emissionRate",
                               "particleLifespan",
                               "particleLifespanVariance",
                               "angle",
                               "angleVariance",
                               "speed",
                               "speedVariance",
                               "gravityx",
                               "gravityy",
                               "radialAcceleration",
                               "radialAccelVariance",
                               "tangentialAcceleration",
                               "tangentialAccelVariance",
                               "sourcePositionVariancex",
                               "sourcePositionVariancey",
                               "startParticleSize",
                               "startParticleSizeVariance",
                               "finishParticleSize",
                               "finishParticleSizeVariance",
                               "rotationStart",
                               "rotationStartVariance",
                               "rotationEnd",
                               "rotationEndVariance",
                               "blendFuncSource",
                               "blendFuncDestination"};
    // Four colours times four channels add 16 keys, from startColorRed to
    // finishColorVarianceAlpha.
    for (const char* colour :
         {"startColor", "startColorVariance", "finishColor", "finishColorVariance"})
      for (const char* channel : {"Red", "Green", "Blue", "Alpha"})
        k.insert(std::string(colour) + channel);
    return k;
  }();
  return keys;
}

constexpr const char* kTextureKey = "textureFileName";

bool isBlendFactor(double value) {
  // GL_ZERO, GL_ONE and GL_SRC_COLOR … GL_ONE_MINUS_DST_COLOR (0x0300 … 0x0307).
  return value == 0 || value == 1 || (value >= 0x0300 && value <= 0x0307 && value == int(value));
}

}  // namespace

void checkParticleDescription(const std::string& xml, const std::string& name,
                              const std::set<std::string>& pictures) {
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
  if (!parsed) throw BakeError(name + ": not readable as XML (" + parsed.description() + ")");
  // A missing child gives an empty pugixml node, and asking that for a child gives another, so one
  // test covers both a missing plist and a missing dict.
  pugi::xml_node dict = doc.child("plist").child("dict");
  if (!dict) throw BakeError(name + ": not a property list with a <dict>");

  std::map<std::string, double> numbers;
  std::string texture;
  // Keys and values are siblings in a flat list, so the loop steps from key to key and takes the
  // node right after each as its value.
  for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
    std::string word = key.text().as_string();
    pugi::xml_node value = key.next_sibling();
    // With two keys in a row, say angle and then speed, the node after angle is itself a key, and
    // angle is reported instead of taking speed as its value.
    if (!value || std::string(value.name()) == "key")
      throw BakeError(name + ": key " + word + " has no value");
    if (word == kTextureKey) {
      if (std::string(value.name()) != "string")
        throw BakeError(name + ": " + word + " must be a <string>");
      texture = value.text().as_string();
      continue;
    }
    // The texture key was handled above, so what gets here must be a number key.
    if (!numberKeys().count(word))
      throw BakeError(name + ": unknown key " + word + " (the engine would ignore it)");
    std::string type = value.name();
    std::string text = value.text().as_string();
    char* end = nullptr;
    double number = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it can't use: for 12px, end points at the p and the
    // value is refused. Empty text needs its own test, because there end already points at the
    // terminating zero.
    if ((type != "real" && type != "integer") || text.empty() || *end != '\0')
      throw BakeError(name + ": " + word + " must be a <real> or <integer>, not <" + type + ">" +
                      text + "</" + type + ">");
    // A key that appears twice keeps its last value, and only that one reaches the checks below.
    numbers[word] = number;
  }

  // Each check asks count() first because a key may be absent. Indexing the map for an absent key
  // would insert 0, and a description without maxParticles, for one, would then be refused.
  for (const char* blend : {"blendFuncSource", "blendFuncDestination"})
    if (numbers.count(blend) && !isBlendFactor(numbers[blend]))
      throw BakeError(name + ": " + blend + " " + std::to_string(int(numbers[blend])) +
                      " is not a GL blend factor");
  if (numbers.count("maxParticles") && numbers["maxParticles"] < 1)
    throw BakeError(name + ": maxParticles must be at least 1");
  if (numbers.count("particleLifespan") && numbers["particleLifespan"] <= 0)
    throw BakeError(name + ": particleLifespan must be above 0, or no particle ever shows");
  if (numbers.count("emissionRate") && numbers["emissionRate"] <= 0)
    throw BakeError(name + ": emissionRate must be above 0, or no particle ever shows");
  // An absent or empty texture name passes; any other must match a picture exactly, folder
  // included, as in Confetti/cnft3.png.
  if (!texture.empty() && !pictures.count(texture))
    throw BakeError(name + ": " + kTextureKey + " " + texture +
                    " is not a picture this bake makes");
}

}  // namespace bake
