/*
 * Turns a table of flags into host flags whose callbacks write straight into a GameOptions. Each
 * table entry pairs a flag with a setter built for one field, and hostFlags wraps that setter in a
 * lambda.
 */
#include "app/game_options.h"

namespace {

// Setters an entry of the table can use.
using Setter = bool (*)(GameOptions&, const std::string& value, std::string* error);

// The field is a template argument, so each instantiation is a plain function that fits Setter. A
// second call overwrites the first.
template <std::string GameOptions::*field>
bool setText(GameOptions& options, const std::string& value, std::string*) {
  options.*field = value;
  return true;
}

template <bool GameOptions::*field>
[[maybe_unused]] bool setOn(GameOptions& options, const std::string&, std::string*) {
  options.*field = true;
  return true;
}

struct GameFlag {
  const char* name;
  const char* valueName;  // "" for a flag without a value (use setOn)
  Setter set;
};

// One entry a flag.
const GameFlag kGameFlags[] = {
    {"--lang", "CODE", setText<&GameOptions::lang>},
    {"--camera-image", "FILE", setText<&GameOptions::cameraImage>},
    {"--packs-url", "ADDRESS", setText<&GameOptions::packsUrl>},
    {"--open", "NAME", setText<&GameOptions::open>},
};

}  // namespace

GameOptions& GameOptions::getInstance() {
  static GameOptions options;
  return options;
}

std::vector<engine::HostFlag> GameOptions::hostFlags(GameOptions& options) {
  std::vector<engine::HostFlag> flags;
  for (const GameFlag& flag : kGameFlags) {
    const Setter set = flag.set;
    // The lambda keeps options by reference, so that object must outlive the returned flags.
    flags.push_back(
        {flag.name, flag.valueName, [&options, set](const std::string& value, std::string* error) {
           return set(options, value, error);
         }});
  }
  return flags;
}
