#include "engine/trace/trace.h"

#include "engine/core/log.h"

namespace engine {

Trace& Trace::getInstance() {
  static Trace trace;
  return trace;
}

bool Trace::open(const std::string& path) {
  std::lock_guard lock(mutex);
  if (out.is_open()) out.close();
  out.open(path, std::ios::out | std::ios::trunc);
  if (!out) {
    Log::diagnostic("trace", "cannot write the trace file " + path);
    return false;
  }
  return true;
}

void Trace::close() {
  std::lock_guard lock(mutex);
  if (out.is_open()) out.close();
}

bool Trace::isOpen() const {
  std::lock_guard lock(mutex);
  return out.is_open();
}

void Trace::setClock(double seconds, uint64_t frameNumber) {
  std::lock_guard lock(mutex);
  time = seconds;
  frame = frameNumber;
}

void Trace::write(const std::string& kind, const nlohmann::json& fields) {
  std::lock_guard lock(mutex);
  if (!out.is_open()) return;
  nlohmann::json record = fields.is_object() ? fields : nlohmann::json::object();
  // The stamp is written last so that no field can pass itself off as it.
  record["t"] = time;
  record["frame"] = frame;
  record["kind"] = kind;
  // Replace invalid UTF-8 instead of throwing: a path or text from outside must not kill the run.
  out << record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  out.flush();
}

}  // namespace engine
