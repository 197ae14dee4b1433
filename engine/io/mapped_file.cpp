/*
 * Gives read-only access to a whole file by mapping it, and falls back to reading it into a string
 * owned by the object; callers see a pointer and a length either way.
 */
#include "engine/io/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/io/file_utils.h"

namespace engine {

MappedFile::~MappedFile() {
  release();
}

void MappedFile::release() {
  // The unmapping needs the old pointer and length, so the fields are reset only afterwards.
  if (mapped) munmap(const_cast<uint8_t*>(bytes), length);
  mapped = false;
  bytes = nullptr;
  length = 0;
  copy.clear();
}

bool MappedFile::open(const std::string& fullPath, std::string* error) {
  release();
  const int fd = ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    // Populated at once: the whole file is read anyway, and one call maps it all.
    void* view = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ,
                      MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (view != MAP_FAILED) {
      ::close(fd);
      bytes = static_cast<const uint8_t*>(view);
      length = static_cast<size_t>(info.st_size);
      mapped = true;
      return true;
    }
  }
  ::close(fd);
  if (!FileUtils::readWholeFile(fullPath, copy)) {
    if (error) *error = "cannot be read";
    return false;
  }
  // The pointer borrows from copy, so it stays valid only until release() clears that string.
  bytes = reinterpret_cast<const uint8_t*>(copy.data());
  length = copy.size();
  return true;
}

}  // namespace engine
