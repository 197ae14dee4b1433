// The characters' narration as products of the "characters" stage: <LANG>/<Name>_s01.mp3 …
// and the voice source <LANG>/<Name>_voice.wav, spoken by the language's voice (voices.h).
//
// A voice that speaks in batches (festival) speaks a character's phrases of a language in one
// product. Otherwise every phrase is a product of its own, so a changed phrase is all that is
// spoken again; only a text that several characters share in a language (a step they make
// alike) is one product writing each of their files, spoken, levelled and encoded once.
#pragma once

#include <vector>

#include "tools/bake/characters/recipe.h"
#include "tools/bake/core/stage.h"

namespace characters {

// Throws bake::BakeError for a narrated language without a voice.
std::vector<bake::Product> narrationProducts(const std::vector<Recipe>& recipes);

}  // namespace characters
