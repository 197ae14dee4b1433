/*
 * Writes through a temporary in a fixed order: write, sync, close, rename. The first failure is
 * kept in ok and why, the steps after it are skipped except the close, and a single exit removes
 * the temporary and throws.
 */
#include "tools/bake/clay/atomic_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/bake/clay/clay_error.h"

namespace clay {

namespace fs = std::filesystem;

namespace {
std::string reason() {
  return std::strerror(errno);
}
}  // namespace

void writeFileAtomically(const fs::path& target, std::string_view bytes) {
  fs::path folder = target.parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw ClayError("cannot create folder " + folder.string() + ": " + ec.message());
  }
  // It sits in the target's own folder because a rename cannot cross file systems; the process id
  // keeps two bakers from sharing one temporary.
  fs::path temporary =
      folder / ("." + target.filename().string() + ".tmp-" + std::to_string(getpid()));
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw ClayError("cannot write " + target.string() + ": " + reason());
  const char* data = bytes.data();
  size_t left = bytes.size();
  bool ok = true;
  // One write may take only part of the bytes, so the loop advances by what was accepted.
  while (ok && left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    ok = written > 0;
    if (ok) {
      data += written;
      left -= static_cast<size_t>(written);
    }
  }
  // Saved at once, since the close and unlink below can overwrite errno.
  std::string why = ok ? std::string() : reason();
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    why = reason();
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    why = reason();
  }
  if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    why = reason();
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    throw ClayError("cannot write " + target.string() + ": " + why);
  }
}

}  // namespace clay
