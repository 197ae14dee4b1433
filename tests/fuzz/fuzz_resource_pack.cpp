// Feeds arbitrary bytes to the resource-pack unpacker as the body of the HTTP answer the game
// fetched (a tar archive; the size and hash checks before it are left out so that every input
// reaches the unpacker). Besides the sanitizers it checks what installing a pack relies on: an
// accepted archive left only plain files and folders, all inside the pack's folder, and a
// refused one says why in one line. The folder is emptied after every input.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/desktop/pack_archive.h"

namespace {

namespace fs = std::filesystem;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

fs::path workFolder() {
  char pattern[] = "/tmp/fuzz_resource_pack.XXXXXX";
  const char* made = mkdtemp(pattern);
  return fs::path(made ? made : "/tmp/fuzz_resource_pack");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path work = workFolder();
  const fs::path target = work / "pack";
  std::error_code ignored;
  fs::remove_all(target, ignored);
  fs::create_directories(target, ignored);

  std::string error;
  const bool unpacked =
      PackArchive::unpack(std::string(reinterpret_cast<const char*>(data), size), target, error);
  if (unpacked) {
    const std::string root = fs::canonical(target).string() + "/";
    for (auto it = fs::recursive_directory_iterator(target);
         it != fs::recursive_directory_iterator(); ++it) {
      check(!it->is_symlink());
      check(it->is_regular_file() || it->is_directory());
      check(fs::canonical(it->path()).string().rfind(root, 0) == 0);
    }
  } else {
    check(!error.empty() && error.find('\n') == std::string::npos);
  }
  // Nothing may have landed beside the pack's folder.
  for (const auto& entry : fs::directory_iterator(work))
    check(entry.path() == target);
  fs::remove_all(target, ignored);
  return 0;
}
