// The socket between the baker and an espeak-ng speaker (espeak_speaker.h): messages are
// frames, a 4-byte length and the bytes. A request is two frames (the text, the WAV path); a
// reply is one ("ready", "ok", "silent" or an error line, then the CPU seconds the speaker
// spent, after a blank).
#pragma once

#include <string>
#include <string_view>

namespace bake {

// The descriptor a speaker finds its socket on.
constexpr int kSpeakerSocket = 3;
// The environment variable that makes the executable a speaker for the voice it names.
constexpr const char* kSpeakerVoiceVariable = "GLEBNIK_ESPEAK_SPEAKER_VOICE";

// False when the peer is gone (never raises SIGPIPE).
bool sendFrame(int socket, std::string_view bytes);
// False at the end of the stream or on a read error.
bool receiveFrame(int socket, std::string& bytes);

}  // namespace bake
