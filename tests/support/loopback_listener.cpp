/*
 * Runs a small TCP server for a test on one thread of its own: the constructor binds, listens and
 * starts the thread, and the destructor sets the stop flag and joins before it closes the socket.
 */
#include "support/loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace testing_support {

namespace {

int bindLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket() failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; getsockname below reads back which one.
  address.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    throw std::runtime_error("bind() failed");
  }
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

LoopbackListener::LoopbackListener(Answer answer) : answer(std::move(answer)) {
  listener = bindLoopback(boundPort);
  ::listen(listener, 16);
  thread = std::thread([this] { serve(); });
}

LoopbackListener::~LoopbackListener() {
  stopped = true;
  // Once joined, serve() can no longer poll or accept on the descriptor closed next.
  thread.join();
  ::close(listener);
}

int LoopbackListener::closedPort() {
  int port = 0;
  ::close(bindLoopback(port));
  return port;
}

void LoopbackListener::serve() {
  while (!stopped) {
    // A short poll, so that the destructor's stop is seen within 20 ms.
    pollfd waiting{listener, POLLIN, 0};
    // 0 is a timeout, below 0 an error: both go back to check stopped.
    if (::poll(&waiting, 1, 20) <= 0) continue;
    const int connection = ::accept(listener, nullptr, nullptr);
    if (connection < 0) continue;
    answer(connection);
    ::close(connection);
  }
}

}  // namespace testing_support
