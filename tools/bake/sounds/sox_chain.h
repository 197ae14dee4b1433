// A sox effect chain on one WAV file, run through libsox in this process: the bytes that
// `sox -R -D -V1 INPUT -r 44100 -c 1 -b 16 -t wav OUTPUT EFFECTS...` writes (runSox in
// audio_tools.h), without starting the program, which spends more time loading its format
// plugins than a phrase takes to level. The effects are the command's words, split where it
// splits them, and the rate and channel changes it adds on its own are added the same way.
// Chains run side by side; their effects must not draw random numbers (the leveling of phrases
// draws none), as libsox's generator is one for the process.
#pragma once

#include <string>
#include <vector>

namespace bake {

// Throws BakeError with libsox's message for a file it cannot read, an effect it does not know
// or options it refuses.
void runSoxChain(const std::string& input, const std::string& output,
                 const std::vector<std::string>& effects);

}  // namespace bake
