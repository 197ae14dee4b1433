// A small HTTP/1.1 server on 127.0.0.1 that serves resource packs the way a slow or broken
// server would: the body in chunks with a pause between them, or cut off part-way with the
// connection closed. One thread, one connection at a time; never reachable from outside.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "support/loopback_listener.h"

namespace platform_test {

struct PackReply {
  int status = 200;
  std::string body;
  size_t cutAfter = std::string::npos;  // close the connection after this many body bytes
  int chunkDelayMs = 0;                 // pause between 64 KiB chunks
};

class PackServer {
 public:
  PackServer();
  ~PackServer();

  void set(const std::string& path, PackReply reply);
  // http://127.0.0.1:PORT
  std::string base() const;
  int requestCount() const { return requests; }

 private:
  void answer(int connection);

  std::atomic<int> requests = 0;
  std::mutex mutex;
  std::map<std::string, PackReply> replies;
  testing_support::LoopbackListener listener;  // last: it stops before what it answers with
};

}  // namespace platform_test
