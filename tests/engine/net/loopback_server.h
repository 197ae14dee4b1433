// A small HTTP/1.1 server on 127.0.0.1 for the client's tests: one thread, one connection at
// a time, answers chosen by a handler. Never reachable from outside the machine.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "support/loopback_listener.h"

namespace net_testing {

struct ReceivedRequest {
  std::string method;
  std::string target;  // path and query
  std::string headers;
  std::string body;
};

struct Reply {
  int status = 200;
  std::string body;
  std::string extraHeaders;  // whole lines, each ending in "\r\n"
  double delaySeconds = 0;   // before answering
};

class LoopbackServer {
 public:
  using Handler = std::function<Reply(const ReceivedRequest&)>;
  explicit LoopbackServer(Handler handler);
  ~LoopbackServer();

  int port() const { return listener.port(); }
  std::string url(const std::string& target) const;
  std::vector<ReceivedRequest> received() const;

  // A port on which nothing listens (bound, then closed).
  static int closedPort() { return testing_support::LoopbackListener::closedPort(); }

 private:
  void answer(int connection);

  Handler handler;
  mutable std::mutex mutex;
  std::vector<ReceivedRequest> requests;
  testing_support::LoopbackListener listener;  // last: it stops before what it answers with
};

}  // namespace net_testing
