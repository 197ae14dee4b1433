#include "tools/bake/core/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tools/bake/core/bake_error.h"

namespace bake {

namespace fs = std::filesystem;

fs::path temporaryPathFor(const fs::path& target) {
  return target.parent_path() / (".bake-" + target.filename().string());
}

static void syncFile(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw BakeError("cannot open " + path.string() + ": " + std::strerror(errno));
  int rc = ::fsync(fd);
  ::close(fd);
  if (rc != 0) throw BakeError("cannot sync " + path.string() + ": " + std::strerror(errno));
}

void commitTemporary(const fs::path& temporary, const fs::path& target) {
  syncFile(temporary);
  std::error_code ec;
  fs::rename(temporary, target, ec);
  if (ec) {
    fs::remove(temporary, ec);
    throw BakeError("cannot rename " + temporary.string() + " to " + target.string());
  }
}

void writeFileAtomically(const fs::path& target, std::string_view bytes) {
  std::error_code ec;
  // A bare file name (clay-preview's output, say) has no folder to create.
  if (!target.parent_path().empty()) fs::create_directories(target.parent_path(), ec);
  if (ec) throw BakeError("cannot create folder " + target.parent_path().string());
  fs::path temporary = temporaryPathFor(target);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      fs::remove(temporary, ec);
      throw BakeError("cannot write " + temporary.string());
    }
  }
  commitTemporary(temporary, target);
}

std::string readFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BakeError("cannot read " + path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw BakeError("cannot read " + path.string());
  return bytes.str();
}

}  // namespace bake
