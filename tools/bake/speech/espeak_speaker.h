// Speaking with libespeak-ng, phrase by phrase, as the espeak-ng command speaks a text file.
//
// The library carries synthesis state from one utterance to the next (the same phrase spoken
// twice in one process comes out with other samples the second time), and it cannot be
// initialised twice in a process. So a speaker is the baker's own executable started once per
// voice in that role (espeak_speaker.cpp): it initialises the library and sets the voice as the
// command does, then speaks every phrase in a fork of itself, which begins from exactly that
// state and is gone afterwards. A fork of the small speaker costs about a millisecond; a start
// of the command, which loads the voice's dictionary each time, about fifteen. Each speaker
// serves one phrase at a time; threads that speak at once get a speaker each.
#pragma once

#include <string>

namespace bake {

// Speaks `text` with the espeak-ng voice `voice`, a little slower and higher than its default
// (rate 145, pitch 60), into `wavPath`: mono 16-bit PCM at the library's rate, the samples
// `espeak-ng -v VOICE -s 145 -p 60 -w WAV -f FILE` writes for a FILE holding the line `text`.
// Returns false, and writes nothing, when the phrase is silence (nothing to say in it).
// Throws BakeError with one line for a voice espeak-ng does not have, and when a speaker fails.
bool espeakToWav(const std::string& voice, const std::string& text, const std::string& wavPath);

}  // namespace bake
