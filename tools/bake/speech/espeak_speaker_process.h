// The speaker's side of espeak_speaker.h: libespeak-ng set up the way the espeak-ng command sets
// it up for `-v VOICE -s 145 -p 60 -w FILE`, "ready" on the socket (kSpeakerSocket), and then
// each request spoken in a fork of this process, so that every phrase starts from the state the
// command starts from. Returns the exit code when the baker closes the socket.
#pragma once

namespace bake {

int serveAsEspeakSpeaker(const char* voice);

}  // namespace bake
