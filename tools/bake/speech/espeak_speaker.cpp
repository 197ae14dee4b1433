#include "tools/bake/speech/espeak_speaker.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/cpu_time.h"
#include "tools/bake/speech/espeak_speaker_process.h"
#include "tools/bake/speech/speaker_channel.h"

extern char** environ;

namespace bake {

namespace {

// Before main, so that a speaker is nothing but its loop: none of the program's own threads,
// files or state (a library loaded with it may have started an idle thread of its own; a fork
// takes only the forking thread along).
__attribute__((constructor)) void becomeSpeakerIfAsked() {
  const char* voice = std::getenv(kSpeakerVoiceVariable);
  if (voice) ::_exit(serveAsEspeakSpeaker(voice));
}

// Speakers left waiting between phrases, of any voice: enough for the threads of a bake that
// speak at once, few enough that a machine with many cores does not keep a crowd.
constexpr size_t kMaxIdleSpeakers = 16;

struct Speaker {
  std::string voice;
  pid_t pid = -1;
  int socket = -1;

  ~Speaker() {
    // The closed socket ends the speaker's loop.
    if (socket >= 0) ::close(socket);
    int status = 0;
    if (pid > 0)
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
  }
};

// A reply: its message, and the CPU time it cost booked to the calling thread's product.
std::string takeReply(Speaker& speaker) {
  std::string frame;
  if (!receiveFrame(speaker.socket, frame))
    throw BakeError("the espeak-ng speaker for \"" + speaker.voice + "\" stopped");
  size_t end = frame.rfind('\n');
  if (end == std::string::npos) return frame;
  addCpuOnBehalf(std::atof(frame.c_str() + end + 1));
  return frame.substr(0, end);
}

std::unique_ptr<Speaker> startSpeaker(const std::string& voice) {
  int sockets[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
    throw BakeError(std::string("cannot start an espeak-ng speaker: ") + std::strerror(errno));
  // Above the speaker's socket number, so that moving it there clobbers nothing it needs.
  int theirs = ::fcntl(sockets[1], F_DUPFD_CLOEXEC, kSpeakerSocket + 7);
  ::close(sockets[1]);
  auto speaker = std::make_unique<Speaker>();
  speaker->voice = voice;
  speaker->socket = sockets[0];
  if (theirs < 0)
    throw BakeError(std::string("cannot start an espeak-ng speaker: ") + std::strerror(errno));

  std::vector<std::string> environment;
  std::string prefix = std::string(kSpeakerVoiceVariable) + "=";
  for (char** variable = environ; *variable; ++variable)
    if (!std::string_view(*variable).starts_with(prefix)) environment.push_back(*variable);
  environment.push_back(prefix + voice);
  std::vector<char*> envp;
  for (std::string& variable : environment)
    envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::string name = "bake-espeak-speaker";
  char* argv[] = {name.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_adddup2(&actions, theirs, kSpeakerSocket);
  // The baker's own executable, whichever program links it (the bake, a test).
  int rc = ::posix_spawn(&speaker->pid, "/proc/self/exe", &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(theirs);
  if (rc != 0) {
    speaker->pid = -1;
    throw BakeError(std::string("cannot start an espeak-ng speaker: ") + std::strerror(rc));
  }
  std::string answer = takeReply(*speaker);
  if (answer != "ready") throw BakeError(answer);
  return speaker;
}

// Speakers between phrases, the most recently used last.
class SpeakerPool {
 public:
  std::unique_ptr<Speaker> take(const std::string& voice) {
    {
      std::lock_guard lock(mutex);
      for (auto it = idle.rbegin(); it != idle.rend(); ++it)
        if ((*it)->voice == voice) {
          std::unique_ptr<Speaker> speaker = std::move(*it);
          idle.erase(std::next(it).base());
          return speaker;
        }
    }
    return startSpeaker(voice);
  }

  void giveBack(std::unique_ptr<Speaker> speaker) {
    std::unique_ptr<Speaker> stopped;  // stops outside the lock
    std::lock_guard lock(mutex);
    idle.push_back(std::move(speaker));
    if (idle.size() > kMaxIdleSpeakers) {
      stopped = std::move(idle.front());
      idle.pop_front();
    }
  }

 private:
  std::mutex mutex;
  std::deque<std::unique_ptr<Speaker>> idle;
};

SpeakerPool& speakers() {
  static SpeakerPool pool;
  return pool;
}

}  // namespace

bool espeakToWav(const std::string& voice, const std::string& text, const std::string& wavPath) {
  std::unique_ptr<Speaker> speaker = speakers().take(voice);
  // The command reads the phrase as a line of a text file.
  if (!sendFrame(speaker->socket, text + "\n") || !sendFrame(speaker->socket, wavPath))
    throw BakeError("the espeak-ng speaker for \"" + voice + "\" stopped");
  std::string answer = takeReply(*speaker);
  speakers().giveBack(std::move(speaker));
  if (answer == "ok") return true;
  if (answer == "silent") return false;
  throw BakeError(answer);
}

}  // namespace bake
