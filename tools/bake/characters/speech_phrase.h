// One narration phrase as the game plays it: <LANG>/<NAME>.wav (mono 16-bit PCM, the voice
// source) and <LANG>/<NAME>.mp3, spoken the way the speech stage speaks its own lines
// (festival's HTS voice for English, espeak-ng for the other languages), so character
// narration sounds like the rest of the game.
#pragma once

#include <string>

#include "tools/bake/core/stage.h"

namespace characters {

// The voice that speaks `language`; throws bake::BakeError for a language without one.
std::string speechVoice(const std::string& language);

void speakPhrase(const std::string& language, const std::string& text, const std::string& base,
                 bake::BuildContext& build);

}  // namespace characters
