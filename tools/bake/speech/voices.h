// The voices the baker speaks narration with, one per language of the game (app/languages.h),
// and the one way a phrase is spoken: <base>.mp3, and for a phrase the game pitches (the
// character's voice) also <base>.wav (mono 16-bit PCM, the voice source). English is spoken by
// festival with the HTS voice "cmu_us_slt_arctic_hts"; every other language by espeak-ng. Both
// synthesise deterministically.
#pragma once

#include <string>
#include <vector>

#include "tools/bake/core/stage.h"

namespace bake {

// The voice of `language`, or nullptr for a language without one.
const std::string* voiceFor(const std::string& language);

struct Phrase {
  std::string text;
  std::string base;          // output path without the extension
  bool voiceSource = false;  // also write <base>.wav: the game reads only the .mp3 otherwise
};

// Whether a voice is best spoken many phrases to one start: festival spends a quarter of a
// second of CPU loading its voice each time it starts, more than a phrase takes to speak, while
// an espeak-ng phrase is a fork of a speaker that is ready (espeak_speaker.h). Stages make one
// product of such a voice's phrases.
bool speaksInBatches(const std::string& voice);

// Speaks the phrase with `voice` into the outputs <base>.mp3 (and <base>.wav) of `build`, levelled
// by libsox in this process (sox_chain.h). A phrase with nothing to say in it fails.
void speakPhrase(const std::string& voice, const Phrase& phrase, BuildContext& build);

// The same for every phrase; a festival voice speaks them all in one run, each phrase exactly
// as a run of its own would (the same samples, byte for byte). Phrases of the same text are
// spoken once and get the same files.
void speakPhrases(const std::string& voice, const std::vector<Phrase>& phrases,
                  BuildContext& build);

}  // namespace bake
