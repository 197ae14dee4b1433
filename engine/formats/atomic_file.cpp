/*
 * Replaces a file in one step by way of a temporary in the same folder. createTemporary makes it,
 * the caller fills it and commit renames it over the target; writeFile runs the whole sequence
 * itself on one descriptor. In a durable write the order matters: the data is synced first, then
 * comes the rename, then the sync of the folder, so that the new name never reaches the disk ahead
 * of its bytes. A failure up to and including the rename unlinks the temporary.
 */
#include "engine/formats/atomic_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace engine::atomic_file {

namespace {

std::string baseNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // The result can be opened as a folder in each case: "a.bin" gives ".", "/a.bin" gives "/" and
  // "/tmp/a.bin" gives "/tmp".
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool fail(std::string* error, const char* what, int number) {
  if (error) *error = std::string(what) + ": " + std::strerror(number);
  return false;
}

bool syncFile(const std::string& path, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(error, "cannot open the temporary file", errno);
  const int synced = ::fsync(fd);
  // close may change errno, so the fsync error is kept before it.
  const int syncError = errno;
  ::close(fd);
  return synced == 0 || fail(error, "fsync failed", syncError);
}

bool renameOver(const std::string& temporary, const std::string& target, std::string* error,
                bool syncFolder = true) {
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int renameError = errno;
    ::unlink(temporary.c_str());
    return fail(error, "rename failed", renameError);
  }
  if (!syncFolder) return true;
  const int folder = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return fail(error, "cannot open the folder to sync it", errno);
  const int synced = ::fsync(folder);
  const int syncError = errno;
  ::close(folder);
  // Some file systems cannot sync a folder (EINVAL); the data itself is already synced.
  if (synced != 0 && syncError != EINVAL)
    return fail(error, "fsync of the folder failed", syncError);
  return true;
}

}  // namespace

std::string temporaryPrefix(const std::string& baseName) {
  return "." + baseName + ".tmp-";
}

int createTemporary(const std::string& target, std::string* temporary, std::string* error) {
  const std::string name = baseNameOf(target);
  // A target ending in '/' has an empty base name; neither that nor the two folder names can be
  // replaced by a file.
  if (name.empty() || name == "." || name == "..") {
    fail(error, "not a file name", EINVAL);
    return -1;
  }
  // The temporary shares the target's folder because rename does not work across file systems.
  std::string path = folderOf(target) + "/" + temporaryPrefix(name) + "XXXXXX";
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) {
    fail(error, "cannot create a temporary file", errno);
    return -1;
  }
  // mkstemp creates the file 0600; give it the target's mode, or the usual 0644.
  struct stat info;
  const mode_t mode = (::stat(target.c_str(), &info) == 0) ? (info.st_mode & 07777) : 0644;
  if (::fchmod(fd, mode) != 0) {
    fail(error, "cannot set the file mode", errno);
    ::close(fd);
    ::unlink(path.c_str());
    return -1;
  }
  *temporary = path;
  return fd;
}

bool commit(const std::string& temporary, const std::string& target, std::string* error,
            Sync sync) {
  if (sync == Sync::Renamed) return renameOver(temporary, target, error, false);
  if (!syncFile(temporary, error)) {
    ::unlink(temporary.c_str());
    return false;
  }
  return renameOver(temporary, target, error);
}

bool writeFile(const std::string& target, const void* data, size_t size, std::string* error) {
  std::string temporary;
  int fd = createTemporary(target, &temporary, error);
  if (fd < 0) return false;
  // errno is passed in as an argument, so it is read before the close and unlink here can change
  // it.
  auto failAndClean = [&](const char* what, int number) {
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    return fail(error, what, number);
  };
  const char* bytes = static_cast<const char*>(data);
  size_t written = 0;
  while (written < size) {
    // write may take fewer bytes than asked, and the loop goes on from there; a signal before any
    // byte was written (EINTR) just retries.
    const ssize_t done = ::write(fd, bytes + written, size - written);
    if (done < 0) {
      if (errno == EINTR) continue;
      return failAndClean("write failed", errno);
    }
    written += static_cast<size_t>(done);
  }
  if (::fsync(fd) != 0) return failAndClean("fsync failed", errno);
  const int closing = fd;
  // Cleared before the close so that failAndClean, should the close fail, does not close the same
  // number twice.
  fd = -1;
  if (::close(closing) != 0) return failAndClean("close failed", errno);
  return renameOver(temporary, target, error);
}

}  // namespace engine::atomic_file
