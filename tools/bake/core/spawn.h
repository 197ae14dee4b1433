// Runs an external program (sox, lame, text2wave, espeak-ng, rsvg-convert…) with posix_spawnp
// and an argument vector, never through a shell, so no quoting of file names or texts matters.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bake {

struct SpawnOptions {
  // Where the program's stdout and stderr go (created/truncated); empty = /dev/null.
  std::filesystem::path logFile;
  // Optional file fed to the program's stdin; empty = /dev/null.
  std::filesystem::path stdinFile;
};

// Runs argv[0] (looked up in PATH) and waits. Throws BakeError naming the program and the last
// line it printed when it cannot start or exits non-zero.
void runProgram(const std::vector<std::string>& argv, const SpawnOptions& options = {});

// True when `program` is found in PATH.
bool programExists(const std::string& program);

}  // namespace bake
