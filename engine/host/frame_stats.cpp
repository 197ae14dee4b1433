/*
 * Formats each frame's measurements as one CSV line in memory, then hands the whole text to
 * FileUtils in a single write.
 */
#include "engine/host/frame_stats.h"

#include <cstdio>

#include "engine/io/file_utils.h"

namespace engine {

void FrameStats::add(const FrameStatsRow& r) {
  char row[160];
  std::snprintf(row, sizeof row, "%lu,%.3f,%.3f,%.3f,%u,%u,%d\n", r.frame, r.updateCpuMs,
                r.drawCpuMs, r.gpuWaitMs, r.drawCalls, r.vertices, r.drawn ? 1 : 0);
  rows += row;
}

bool FrameStats::write() const {
  return FileUtils::getInstance().writeStringToFile(rows, path);
}

}  // namespace engine
