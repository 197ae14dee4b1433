// --frame-stats: one CSV row a frame, kept in memory and written atomically when the run ends,
// so a killed run leaves no half file. Columns:
//   frame          the frame's number from 0
//   update_cpu_ms  main-thread CPU time of the frame outside drawing: input, scheduler, actions
//   draw_cpu_ms    main-thread CPU time of drawing: the scene's visit, sorting, the frame's
//                  fingerprint and the GL submission
//   gpu_wait_ms    wall time spent waiting for the GL to finish the frame afterwards (with Mesa
//                  the software rasterizer's threads; 0-ish when the frame drew nothing)
//   draw_calls, vertices   what the frame sent to the GL
//   drawn          1 when the frame drew, 0 when it equalled the last one and kept its picture
#pragma once

#include <string>

namespace engine {

struct FrameStatsRow {
  unsigned long frame = 0;
  double updateCpuMs = 0;
  double drawCpuMs = 0;
  double gpuWaitMs = 0;
  unsigned drawCalls = 0;
  unsigned vertices = 0;
  bool drawn = true;
};

class FrameStats {
 public:
  explicit FrameStats(std::string path) : path(std::move(path)) {}
  void add(const FrameStatsRow& row);
  // False with a diagnostic when the file cannot be written.
  bool write() const;

 private:
  std::string path;
  std::string rows = "frame,update_cpu_ms,draw_cpu_ms,gpu_wait_ms,draw_calls,vertices,drawn\n";
};

}  // namespace engine
