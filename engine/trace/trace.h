// The run trace: one JSON object a line, in order of happening, each stamped with the
// director's virtual time and frame number. Tools and end-to-end tests read it, so a record
// is flushed as soon as it is written and survives a crash of the process.
#pragma once

#include <cstdint>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class Trace {
 public:
  static Trace& getInstance();

  // Starts a new trace file (truncating an old one); false with a diagnostic when it cannot.
  bool open(const std::string& path);
  void close();
  bool isOpen() const;

  // The director stamps every later record with this time and frame.
  void setClock(double seconds, uint64_t frame);

  // Writes {"t":…, "frame":…, "kind": kind, …fields}. Does nothing while no file is open.
  void write(const std::string& kind, const nlohmann::json& fields = nlohmann::json::object());

 private:
  mutable std::mutex mutex;
  std::ofstream out;
  double time = 0;
  uint64_t frame = 0;
};

}  // namespace engine
