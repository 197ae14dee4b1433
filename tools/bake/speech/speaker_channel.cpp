/*
 * Sends and receives length-prefixed frames, since a stream socket keeps no message boundaries:
 * "ok" travels as a four-byte 2 and then two bytes. The length is in the machine's own byte order,
 * so both ends must run on the same kind of machine.
 */
#include "tools/bake/speech/speaker_channel.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace bake {

namespace {

bool sendAll(int socket, const char* data, size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the process.
    ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

bool receiveAll(int socket, char* data, size_t size) {
  while (size > 0) {
    ssize_t got = ::recv(socket, data, size, 0);
    if (got < 0 && errno == EINTR) continue;
    // 0 means the peer closed the socket.
    if (got <= 0) return false;
    data += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

bool sendFrame(int socket, std::string_view bytes) {
  uint32_t size = static_cast<uint32_t>(bytes.size());
  char header[4];
  std::memcpy(header, &size, 4);
  return sendAll(socket, header, 4) && sendAll(socket, bytes.data(), bytes.size());
}

bool receiveFrame(int socket, std::string& bytes) {
  char header[4];
  if (!receiveAll(socket, header, 4)) return false;
  uint32_t size;
  std::memcpy(&size, header, 4);
  bytes.resize(size);
  return receiveAll(socket, bytes.data(), size);
}

}  // namespace bake
