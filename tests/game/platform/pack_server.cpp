/*
 * Answers each connection with the reply registered for its path, or a 404, sending the body in
 * chunks that can be slowed down or cut off. Tests fill the map through set() while answer() runs
 * as the listener's callback, so a mutex guards it. The reply is copied under the lock and sent
 * after its release, so a slow transfer does not hold up set().
 */
#include "pack_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace platform_test {

PackServer::PackServer() : listener([this](int connection) { answer(connection); }) {}

PackServer::~PackServer() = default;

void PackServer::set(const std::string& path, PackReply reply) {
  std::lock_guard lock(mutex);
  replies[path] = std::move(reply);
}

std::string PackServer::base() const {
  return "http://127.0.0.1:" + std::to_string(listener.port());
}

void PackServer::answer(int connection) {
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    pollfd readable{connection, POLLIN, 0};
    if (::poll(&readable, 1, 2000) <= 0) return;
    const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
    if (got <= 0) return;
    head.append(buffer, static_cast<size_t>(got));
  }
  ++requests;
  // "GET /KR.tar HTTP/1.1" gives start 4 and the path "/KR.tar".
  const size_t start = head.find(' ') + 1;
  const std::string path = head.substr(start, head.find(' ', start) - start);
  PackReply reply{404, "no such pack"};
  {
    std::lock_guard lock(mutex);
    auto found = replies.find(path);
    if (found != replies.end()) reply = found->second;
  }
  const std::string header = "HTTP/1.1 " + std::to_string(reply.status) +
                             " Reply\r\nContent-Length: " + std::to_string(reply.body.size()) +
                             "\r\nConnection: close\r\n\r\n";
  ::send(connection, header.data(), header.size(), MSG_NOSIGNAL);
  // The header has already announced the full body size, so a smaller cutAfter looks to the client
  // like a broken download.
  const size_t end = std::min(reply.cutAfter, reply.body.size());
  constexpr size_t kChunk = 64 * 1024;
  for (size_t at = 0; at < end && !listener.stopping(); at += kChunk) {
    const size_t size = std::min(kChunk, end - at);
    if (::send(connection, reply.body.data() + at, size, MSG_NOSIGNAL) < 0) return;
    if (reply.chunkDelayMs > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(reply.chunkDelayMs));
  }
}

}  // namespace platform_test
