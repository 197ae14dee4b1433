#include "engine/host/frame_stats.h"

#include <cstdio>

#include "engine/io/file_utils.h"

namespace engine {

void FrameStats::add(unsigned long frame, double updateMs, double drawMs, unsigned drawCalls,
                     unsigned vertices) {
  char row[128];
  std::snprintf(row, sizeof row, "%lu,%.3f,%.3f,%u,%u\n", frame, updateMs, drawMs, drawCalls,
                vertices);
  rows += row;
}

bool FrameStats::write() const {
  return FileUtils::getInstance().writeStringToFile(rows, path);
}

}  // namespace engine
