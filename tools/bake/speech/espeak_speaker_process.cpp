/*
 * Runs the loop of a speaker process that turns phrases into WAV files with libespeak-ng. The
 * library and voice are set up once and "ready" is sent; after that each request is a text frame
 * followed by a path frame, and is handled in a forked child. The child gathers samples through a
 * callback, writes the file and reports its own failures, while the parent waits for it and
 * reports success or a fatal signal. Each request must get a single reply, or the requester would
 * read answers out of step.
 */
#include "tools/bake/speech/espeak_speaker_process.h"

#include <espeak-ng/espeak_ng.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/bake/sounds/audio_tools.h"
#include "tools/bake/speech/speaker_channel.h"

namespace bake {

namespace {

// Filled by collect and read by speakOne. The parent does not synthesize, so what a child gathers
// here is gone when it exits.
std::vector<int16_t> spoken;

// The library passes null samples to mark the end of synthesis; returning 0 lets it carry on.
int collect(short* samples, int count, espeak_EVENT*) {
  if (samples) spoken.insert(spoken.end(), samples, samples + count);
  return 0;
}

std::string statusText(espeak_ng_STATUS status) {
  char text[512] = {0};
  espeak_ng_GetStatusCodeMessage(status, text, sizeof text);
  return text;
}

double cpuSeconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The CPU seconds follow the last newline, where takeReply splits the frame, so the message itself
// may contain newlines.
void reply(const std::string& message, double cpu) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.6f", cpu);
  sendFrame(kSpeakerSocket, message + "\n" + seconds);
}

bool writeFileBytes(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes, so the loop goes on from done.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // close can still report a failed write, so its result counts too.
  return ::close(fd) == 0 && done == bytes.size();
}

// In the fork: the command's synthesis of a whole text file, its flags included. Returns the
// exit code; anything but 0 has sent its own reply.
int speakOne(const std::string& text, const std::string& wavPath) {
  spoken.clear();
  // The size includes the terminating zero.
  espeak_ng_STATUS status =
      espeak_ng_Synthesize(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                           espeakCHARS_AUTO | espeakPHONEMES | espeakENDPAUSE, nullptr, nullptr);
  if (status == ENS_OK) status = espeak_ng_Synchronize();
  if (status != ENS_OK) {
    reply("espeak-ng: " + statusText(status), 0);
    return 1;
  }
  // This also holds when no samples came at all, so an empty result is "silent" and no file is
  // created.
  if (std::all_of(spoken.begin(), spoken.end(), [](int16_t s) { return s == 0; })) {
    reply("silent", 0);
    return 1;
  }
  if (!writeFileBytes(wavPath, encodeWav(spoken, espeak_ng_GetSampleRate()))) {
    reply("cannot write " + wavPath, 0);
    return 1;
  }
  return 0;
}

}  // namespace

int serveAsEspeakSpeaker(const char* voice) {
  // Nothing of the baker's but the socket: its other files stay its own.
  ::close_range(kSpeakerSocket + 1, ~0U, 0);
  espeak_ng_InitializePath(nullptr);
  espeak_ng_ERROR_CONTEXT context = nullptr;
  espeak_ng_STATUS status = espeak_ng_Initialize(&context);
  if (status != ENS_OK) {
    reply("espeak-ng: " + statusText(status), 0);
    return 1;
  }
  espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
  espeak_SetSynthCallback(collect);
  status = espeak_ng_SetVoiceByName(voice);
  if (status != ENS_OK) {
    // As the command does: a name that is no voice may still be a language.
    espeak_VOICE wanted{};
    wanted.languages = voice;
    status = espeak_ng_SetVoiceByProperties(&wanted);
  }
  if (status != ENS_OK) {
    reply(std::string("espeak-ng has no voice \"") + voice + "\"", 0);
    return 1;
  }
  espeak_ng_SetParameter(espeakRATE, 145, 0);
  espeak_ng_SetParameter(espeakPITCH, 60, 0);
  rusage self{};
  ::getrusage(RUSAGE_SELF, &self);
  // The first reply carries the CPU time of the setup, so the cost of starting a speaker is booked
  // as well.
  reply("ready", cpuSeconds(self));

  std::string text, wavPath;
  while (receiveFrame(kSpeakerSocket, text) && receiveFrame(kSpeakerSocket, wavPath)) {
    pid_t child = ::fork();
    if (child < 0) {
      reply(std::string("cannot fork the espeak-ng speaker: ") + std::strerror(errno), 0);
      continue;
    }
    // _exit skips the exit handlers and stream buffers inherited from the parent.
    if (child == 0) ::_exit(speakOne(text, wavPath));
    int code = 0;
    rusage usage{};
    // wait4 gives the usage of this one child, so the reply charges a phrase for its own synthesis
    // only.
    while (::wait4(child, &code, 0, &usage) < 0 && errno == EINTR) {
    }
    // Exit code 0 means the child sent nothing, so "ok" is sent here. After code 1 the child has
    // already replied, and a second reply would answer the next request.
    if (WIFEXITED(code) && WEXITSTATUS(code) == 0)
      reply("ok", cpuSeconds(usage));
    else if (WIFSIGNALED(code))
      reply("espeak-ng was killed by signal " + std::to_string(WTERMSIG(code)), cpuSeconds(usage));
  }
  return 0;
}

}  // namespace bake
