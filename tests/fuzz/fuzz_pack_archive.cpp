// Feeds arbitrary bytes to the resource-pack unpacker as a downloaded archive, into a fresh
// folder inside a fresh parent each time. Besides the sanitizers it checks what the game relies
// on: nothing appears beside the target folder (no entry escaped it), nothing inside it is a
// link or anything but a plain file or folder, and a refused archive says why.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/desktop/pack_archive.h"
#include "platform/desktop/pack_archive_library.h"

namespace fs = std::filesystem;

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char pattern[] = "/tmp/fuzz-pack-XXXXXX";
  if (!mkdtemp(pattern)) return 0;
  const fs::path parent = pattern;
  const fs::path target = parent / "pack";
  fs::create_directory(target);
  std::string error;
  const bool unpacked =
      pack_library::unpack(std::string(reinterpret_cast<const char*>(data), size), target, error);
  check(unpacked || !error.empty());
  check(error.find('\n') == std::string::npos);
  size_t besides = 0;
  for (const auto& entry : fs::directory_iterator(parent)) {
    (void)entry;
    ++besides;
  }
  check(besides == 1);
  for (const auto& entry : fs::recursive_directory_iterator(target)) {
    const fs::file_status status = fs::symlink_status(entry.path());
    check(fs::is_regular_file(status) || fs::is_directory(status));
  }
  fs::remove_all(parent);
  return 0;
}
