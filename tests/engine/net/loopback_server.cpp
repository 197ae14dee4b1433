/*
 * Reads one request from an accepted connection, records it, then sends back what the handler
 * chose for it. The listener calls answer() with each connection, while a test reads the record
 * through received(); the mutex guards that shared list.
 */
#include "engine/net/loopback_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace net_testing {

namespace {

const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

}  // namespace

LoopbackServer::LoopbackServer(Handler handler)
    : handler(std::move(handler)), listener([this](int connection) { answer(connection); }) {}

LoopbackServer::~LoopbackServer() = default;

std::string LoopbackServer::url(const std::string& target) const {
  return "http://127.0.0.1:" + std::to_string(port()) + target;
}

std::vector<ReceivedRequest> LoopbackServer::received() const {
  std::lock_guard lock(mutex);
  return requests;
}

void LoopbackServer::answer(int connection) {
  std::string data;
  char buffer[4096];
  size_t headerEnd = std::string::npos;
  size_t bodyLength = 0;
  for (;;) {
    // The 4 is the blank line's "\r\n\r\n": with headerEnd 40 and a 5-byte body, reading goes on
    // until 49 bytes are in.
    if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + bodyLength) break;
    pollfd readable{connection, POLLIN, 0};
    // Half a second of silence, or a close before the request is complete, ends the connection
    // with nothing recorded or answered.
    if (::poll(&readable, 1, 500) <= 0) return;
    const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
    if (got <= 0) return;
    data.append(buffer, static_cast<size_t>(got));
    if (headerEnd == std::string::npos &&
        (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
      const size_t length = data.find("Content-Length: ");
      // A match past headerEnd is body text, not a header; bodyLength then stays 0.
      if (length != std::string::npos && length < headerEnd)
        bodyLength = std::stoul(data.substr(length + 16));
    }
  }
  ReceivedRequest request;
  const size_t firstSpace = data.find(' ');
  const size_t secondSpace = data.find(' ', firstSpace + 1);
  request.method = data.substr(0, firstSpace);
  // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters from
  // 4.
  request.target = data.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  request.headers = data.substr(0, headerEnd);
  request.body = data.substr(headerEnd + 4, bodyLength);
  {
    // Recorded before the reply goes out, so a client that has its answer finds the request in
    // received(). The lock ends before the handler runs, which may therefore call received()
    // itself.
    std::lock_guard lock(mutex);
    requests.push_back(request);
  }
  const Reply reply = handler(request);
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(reply.delaySeconds);
  // Short sleeps let a stopping listener cut a long delay; the reply is still sent.
  while (!listener.stopping() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                               reason(reply.status) +
                               "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n" +
                               reply.extraHeaders + "Connection: close\r\n\r\n" + reply.body;
  ::send(connection, response.data(), response.size(), MSG_NOSIGNAL);
}

}  // namespace net_testing
