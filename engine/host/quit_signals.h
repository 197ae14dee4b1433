// SIGTERM and SIGINT as a request to quit, which the frame loop reads once a frame.
//
// Without this, SDL (started by the audio device even in a headless run) turns them into a quit
// event that only a window's event loop reads, so a headless run could only be stopped with
// SIGKILL and could not finish its files. While a QuitSignals object lives, either signal asks
// the loop to end as a `quit` does; a second signal of the same kind ends the process at once
// (the way out of a run whose loop is itself stuck). An inherited "ignore" is replaced too, so a
// run started in the background of a script still ends on SIGINT. The object puts back the
// handlers it found when it goes.
#pragma once

#include <signal.h>

namespace engine {

class QuitSignals {
 public:
  // Installs the handlers; made before SDL starts, which then leaves them alone.
  QuitSignals();
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

  // The signal that asked to quit since the handlers were installed, or 0.
  static int received();

 private:
  struct sigaction previousTerm {};
  struct sigaction previousInt {};
};

}  // namespace engine
