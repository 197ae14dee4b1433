// The voices the baker speaks narration with, one per language of the game (app/languages.h),
// and the one way a phrase is spoken: <base>.wav (mono 16-bit PCM, the voice source) and
// <base>.mp3. English is spoken by festival with the HTS voice "cmu_us_slt_arctic_hts"; every
// other language by espeak-ng. Both synthesise deterministically.
#pragma once

#include <string>

#include "tools/bake/core/stage.h"

namespace bake {

// The voice of `language`, or nullptr for a language without one.
const std::string* voiceFor(const std::string& language);

// Speaks `text` with `voice` into the outputs <base>.wav and <base>.mp3 of `build`.
void speakPhrase(const std::string& voice, const std::string& text, const std::string& base,
                 BuildContext& build);

}  // namespace bake
