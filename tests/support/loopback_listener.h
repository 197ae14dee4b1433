// A listening socket on 127.0.0.1, on a port the system picks, whose own thread accepts one
// connection at a time, hands it to the owner's answer and closes it. The test servers build
// their HTTP on it; it is never reachable from outside the machine.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace testing_support {

class LoopbackListener {
 public:
  using Answer = std::function<void(int connection)>;
  // Starts listening and accepting at once: declare the listener after everything `answer`
  // uses, so that it stops (and joins) before those go.
  explicit LoopbackListener(Answer answer);
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  int port() const { return boundPort; }
  // True once the listener is being destroyed: a long answer should end early.
  bool stopping() const { return stopped; }

  // A port on which nothing listens (bound, then closed).
  static int closedPort();

 private:
  void serve();

  Answer answer;
  int listener = -1;
  int boundPort = 0;
  std::atomic<bool> stopped = false;
  std::thread thread;
};

}  // namespace testing_support
