// --frame-stats: one CSV row a frame (frame, update ms, draw ms, draw calls, vertices), kept in
// memory and written atomically when the run ends, so a killed run leaves no half file.
#pragma once

#include <string>

namespace engine {

class FrameStats {
 public:
  explicit FrameStats(std::string path) : path(std::move(path)) {}
  void add(unsigned long frame, double updateMs, double drawMs, unsigned drawCalls,
           unsigned vertices);
  // False with a diagnostic when the file cannot be written.
  bool write() const;

 private:
  std::string path;
  std::string rows = "frame,update_ms,draw_ms,draw_calls,vertices\n";
};

}  // namespace engine
