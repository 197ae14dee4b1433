/*
 * Finds, reads, writes and removes files. Relative names are resolved against an ordered list of
 * search paths, while writes and removals take the given path as it is. The list is replaced as a
 * whole under the mutex and never edited in place, so lookups run on a snapshot without holding
 * the lock. The same mutex guards the writable path and folder, from which getWritablePath() works
 * out, and if needed creates, the directory for the program's own data.
 */
#include "engine/io/file_utils.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/formats/atomic_file.h"

namespace engine {

namespace {

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// stat follows symbolic links, so a link to a regular file counts as one.
bool isRegularFile(const std::string& path) {
  struct stat info;
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isDirectory(const std::string& path) {
  struct stat info;
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// "a.txt" gives ".", "/a.txt" gives "/", and "/data/a.txt" gives "/data".
std::string parentOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// With folder "game", an XDG_DATA_HOME of "/data" gives "/data/game/"; otherwise a HOME of
// "/home/me" gives "/home/me/.local/share/game/". The password entry and then /tmp are used only
// when HOME is unset or empty.
std::string defaultWritablePath(std::string folder) {
  if (folder.empty()) folder = program_invocation_short_name;
  folder += '/';
  const char* xdg = ::getenv("XDG_DATA_HOME");
  // By the XDG base-directory rules a relative XDG_DATA_HOME is invalid and ignored.
  if (xdg && xdg[0] == '/') return joinPath(xdg, folder);
  const char* home = ::getenv("HOME");
  std::string homeDir = home && home[0] ? home : "";
  if (homeDir.empty()) {
    if (struct passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
      homeDir = entry->pw_dir;
    }
  }
  if (homeDir.empty()) homeDir = "/tmp";
  return joinPath(homeDir, ".local/share/" + folder);
}

}  // namespace

FileUtils& FileUtils::getInstance() {
  static FileUtils instance;
  return instance;
}

// The returned pointer keeps this list alive even if another thread installs a new one meanwhile.
std::shared_ptr<const std::vector<std::string>> FileUtils::snapshot() const {
  std::lock_guard lock(mutex);
  return searchPaths;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
  auto next = std::make_shared<const std::vector<std::string>>(paths);
  std::lock_guard lock(mutex);
  searchPaths = std::move(next);
}

std::vector<std::string> FileUtils::getSearchPaths() const {
  return *snapshot();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
  // Held across both the copy and the swap: otherwise two simultaneous adds could start from the
  // same list and one path would be lost.
  std::lock_guard lock(mutex);
  auto next = std::make_shared<std::vector<std::string>>(*searchPaths);
  if (front) {
    next->insert(next->begin(), path);
  } else {
    next->push_back(path);
  }
  searchPaths = std::move(next);
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
  if (filename.empty()) return "";
  if (isAbsolutePath(filename)) return isRegularFile(filename) ? filename : "";
  auto paths = snapshot();
  // The first match wins, so a path added at the front overrides files of the same name in later
  // ones.
  for (const std::string& dir : *paths) {
    std::string candidate = joinPath(dir, filename);
    if (isRegularFile(candidate)) return candidate;
  }
  return "";
}

bool FileUtils::isFileExist(const std::string& filename) const {
  return !fullPathForFilename(filename).empty();
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
  if (dirPath.empty()) return false;
  if (isAbsolutePath(dirPath)) return isDirectory(dirPath);
  auto paths = snapshot();
  for (const std::string& dir : *paths) {
    if (isDirectory(joinPath(dir, dirPath))) return true;
  }
  return false;
}

bool FileUtils::readWholeFile(const std::string& path, std::string& out) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  // The size is only a hint for reserving memory. The loop reads until end of file, so a file that
  // grows or reports size 0 is still read in full.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    out.reserve(static_cast<size_t>(info.st_size));
  }
  char buffer[65536];
  bool ok = true;
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (got == 0) break;
    out.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  // A read error leaves nothing behind, so callers never see a partial file.
  if (!ok) out.clear();
  return ok;
}

// A missing, unreadable or empty file gives "" alike; isFileExist() tells a missing one apart.
std::string FileUtils::getStringFromFile(const std::string& filename) const {
  std::string path = fullPathForFilename(filename);
  std::string contents;
  if (path.empty() || !readWholeFile(path, contents)) return "";
  return contents;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& filename) const {
  std::string contents = getStringFromFile(filename);
  return std::vector<uint8_t>(contents.begin(), contents.end());
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath) const {
  return writeBytes(data.data(), data.size(), fullPath);
}

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& data,
                                const std::string& fullPath) const {
  return writeBytes(reinterpret_cast<const char*>(data.data()), data.size(), fullPath);
}

bool FileUtils::writeBytes(const char* data, size_t size, const std::string& fullPath) const {
  std::string error;
  if (atomic_file::writeFile(fullPath, data, size, &error)) return true;
  Log::diagnostic("files", "cannot write " + fullPath + ": " + error);
  return false;
}

void FileUtils::removeStaleTemporaryFiles(const std::string& fullPath) const {
  std::string name = baseNameOf(fullPath);
  if (name.empty()) return;
  std::string dir = parentOf(fullPath);
  std::string prefix = atomic_file::temporaryPrefix(name);
  DIR* folder = ::opendir(dir.c_str());
  if (!folder) return;
  std::vector<std::string> stale;
  while (struct dirent* entry = ::readdir(folder)) {
    std::string entryName = entry->d_name;
    // Both the exact length and the prefix must match, so a longer name that merely starts with
    // the prefix is kept.
    if (entryName.size() == prefix.size() + atomic_file::kRandomLength &&
        entryName.compare(0, prefix.size(), prefix) == 0) {
      stale.push_back(joinPath(dir, entryName));
    }
  }
  ::closedir(folder);
  // Deleting waits until the scan is over, so the folder does not change under readdir.
  for (const std::string& path : stale) {
    if (isRegularFile(path)) ::unlink(path.c_str());
  }
}

bool FileUtils::removeFile(const std::string& fullPath) const {
  if (fullPath.empty() || isDirectory(fullPath)) return false;
  return ::unlink(fullPath.c_str()) == 0;
}

bool FileUtils::createDirectory(const std::string& path) const {
  if (path.empty()) return false;
  std::error_code error;
  // create_directories returns false for a directory that already exists, so success is judged by
  // checking the path afterwards.
  std::filesystem::create_directories(path, error);
  return isDirectory(path);
}

std::string FileUtils::getWritablePath() const {
  std::string path, folder;
  {
    // Only the two strings are copied under the lock; the file system work below runs without it.
    std::lock_guard lock(mutex);
    path = writablePath;
    folder = writableFolder;
  }
  if (path.empty()) path = defaultWritablePath(folder);
  // A failure is only logged and the path is returned anyway, so the caller's later write is what
  // fails.
  if (!isDirectory(path) && !createDirectory(path)) {
    Log::diagnostic("files", "cannot create the writable directory " + path);
  }
  return path;
}

void FileUtils::setWritablePath(const std::string& dir) {
  std::string path = dir;
  // A relative --writable is taken from the current directory at the time it is set.
  if (!path.empty() && !isAbsolutePath(path)) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    if (!error) path = absolute.lexically_normal().string();
  }
  // The trailing slash lets callers append a file name directly: "saves" set from /home/me is
  // stored as "/home/me/saves/". An empty path stays empty, which brings back the default
  // location.
  if (!path.empty() && path.back() != '/') path += '/';
  std::lock_guard lock(mutex);
  writablePath = path;
}

// Takes effect only while no explicit writable path is set.
void FileUtils::setWritableFolder(const std::string& name) {
  std::lock_guard lock(mutex);
  writableFolder = name;
}

}  // namespace engine
