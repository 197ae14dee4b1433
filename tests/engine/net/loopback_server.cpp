#include "engine/net/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace net_testing {

namespace {

int bindLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket() failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("bind() failed");
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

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

LoopbackServer::LoopbackServer(Handler handler) : handler(std::move(handler)) {
  listener = bindLoopback(boundPort);
  ::listen(listener, 16);
  thread = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
  stopping = true;
  thread.join();
  ::close(listener);
}

std::string LoopbackServer::url(const std::string& target) const {
  return "http://127.0.0.1:" + std::to_string(boundPort) + target;
}

std::vector<ReceivedRequest> LoopbackServer::received() const {
  std::lock_guard lock(mutex);
  return requests;
}

int LoopbackServer::closedPort() {
  int port = 0;
  ::close(bindLoopback(port));
  return port;
}

void LoopbackServer::serve() {
  while (!stopping) {
    pollfd waiting{listener, POLLIN, 0};
    if (::poll(&waiting, 1, 20) <= 0) continue;
    const int connection = ::accept(listener, nullptr, nullptr);
    if (connection < 0) continue;
    answer(connection);
    ::close(connection);
  }
}

void LoopbackServer::answer(int connection) {
  std::string data;
  char buffer[4096];
  size_t headerEnd = std::string::npos;
  size_t bodyLength = 0;
  for (;;) {
    if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + bodyLength) break;
    pollfd readable{connection, POLLIN, 0};
    if (::poll(&readable, 1, 500) <= 0) return;
    const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
    if (got <= 0) return;
    data.append(buffer, static_cast<size_t>(got));
    if (headerEnd == std::string::npos &&
        (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
      const size_t length = data.find("Content-Length: ");
      if (length != std::string::npos && length < headerEnd)
        bodyLength = std::stoul(data.substr(length + 16));
    }
  }
  ReceivedRequest request;
  const size_t firstSpace = data.find(' ');
  const size_t secondSpace = data.find(' ', firstSpace + 1);
  request.method = data.substr(0, firstSpace);
  request.target = data.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  request.headers = data.substr(0, headerEnd);
  request.body = data.substr(headerEnd + 4, bodyLength);
  {
    std::lock_guard lock(mutex);
    requests.push_back(request);
  }
  const Reply reply = handler(request);
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(reply.delaySeconds);
  while (!stopping && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                               reason(reply.status) +
                               "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n" +
                               reply.extraHeaders + "Connection: close\r\n\r\n" + reply.body;
  ::send(connection, response.data(), response.size(), MSG_NOSIGNAL);
}

}  // namespace net_testing
