/*
 * Stores a picture in the user's pictures folder under a name that is still free.
 * DesktopGallery::save recognises the format from the first bytes, makes the folder, clears out
 * old temporaries, writes and syncs a temporary file, and then tries one numbered name after
 * another until a move succeeds. The order matters: the data is synced before it gets its final
 * name, and the folder is synced after. Once the temporary exists, each failing return removes it
 * first.
 */
#include "platform/desktop/desktop_gallery.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string_view>

#include "engine/core/log.h"
#include "engine/io/file_utils.h"

namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr const char* kTemporaryPrefix = ".GLEBNIK-";
constexpr const char* kTemporarySuffix = ".tmp";
constexpr int kStaleSeconds = 60;
constexpr int kMostNames = 1000;

// A static inside a function is built at its first use, so the hook can be set and read without
// depending on the order in which files are initialised.
std::function<void(size_t)>& writeHook() {
  static std::function<void(size_t)> hook;
  return hook;
}

void diagnostic(std::string_view line) {
  engine::Log::diagnostic("platform", line);
}

std::string home() {
  const char* value = std::getenv("HOME");
  // A relative HOME counts as none, because paths built from it would depend on the current
  // folder.
  return value && *value == '/' ? value : "";
}

// XDG_PICTURES_DIR from user-dirs.dirs: "$HOME/…" or an absolute path, in double quotes.
std::string xdgPicturesDir() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  std::string config = configHome && *configHome == '/' ? configHome : home() + "/.config";
  std::ifstream in(config + "/user-dirs.dirs");
  for (std::string line; std::getline(in, line);) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    // The key with its opening quote is 18 characters. A line of just those also ends in a quote,
    // so the length test asks for at least 19 before the value is cut out.
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    // With HOME=/home/me, "$HOME/Photos" loses its first 5 characters and becomes
    // "/home/me/Photos".
    if (value.rfind("$HOME", 0) == 0) value = home() + value.substr(5);
    // The file says $HOME itself when the user has no pictures folder: not a place to use.
    if (value.empty() || value[0] != '/' || value == home() || value == home() + "/") return "";
    // The first well-formed line decides; later ones are not read.
    return value;
  }
  return "";
}

const char* extensionOf(const unsigned char* bytes, size_t count) {
  static const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (count >= sizeof png && std::memcmp(bytes, png, sizeof png) == 0) return ".png";
  if (count >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return ".jpg";
  return nullptr;
}

std::string timeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  // The text is 15 characters plus the closing zero, well within the buffer. It is local time to
  // the second, so two saves within one second get the same stamp and are told apart by the number
  // save() adds.
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

void removeStaleTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const std::time_t now = std::time(nullptr);
  while (dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    // Both ends of the name must match, so finished pictures, which have no leading dot, are never
    // candidates.
    if (name.rfind(kTemporaryPrefix, 0) != 0 || name.size() < std::strlen(kTemporarySuffix) ||
        name.substr(name.size() - std::strlen(kTemporarySuffix)) != kTemporarySuffix)
      continue;
    const std::string path = folder + "/" + std::string(name);
    struct stat info {};
    // lstat looks at the entry itself, so a symbolic link is not taken for a regular file. The age
    // limit spares a temporary that another running copy of the game may still be writing; one
    // exactly 60 seconds old stays.
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        now - info.st_mtime > kStaleSeconds)
      ::unlink(path.c_str());
  }
  ::closedir(dir);
}

bool writeAll(int fd, const unsigned char* bytes, size_t count) {
  size_t written = 0;
  while (written < count) {
    // A write may take fewer bytes than asked, so the next one starts from what was really
    // written. With full writes, 150,000 bytes go out in three steps and the hook sees 65,536,
    // 131,072 and 150,000.
    const size_t chunk = std::min(kChunk, count - written);
    const ssize_t n = ::write(fd, bytes + written, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
    if (writeHook()) writeHook()(written);
  }
  return true;
}

// Moves temp to target only if target does not exist. 0, or the errno.
int moveWithoutReplacing(const std::string& temp, const std::string& target) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  // Only these two codes mean that the flag is unsupported. Others, such as EEXIST for a taken
  // name, go back to save(), which acts on them.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a hard link fails the same way on a taken name.
  if (::link(temp.c_str(), target.c_str()) != 0) return errno;
  ::unlink(temp.c_str());
  return 0;
}

// A rename is an entry in the folder, and syncing the file alone does not make that entry durable.
// Failure is ignored, since the picture is already in place.
void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string DesktopGallery::getFolder() {
  std::string pictures = xdgPicturesDir();
  if (pictures.empty()) pictures = home() + "/Pictures";
  return pictures + "/GLEBNIK";
}

std::string DesktopGallery::save(const unsigned char* bytes, size_t count) {
  if (!bytes || count == 0) {
    diagnostic("Nothing to save to the gallery: the picture is empty");
    return "";
  }
  const char* extension = extensionOf(bytes, count);
  if (!extension) {
    diagnostic("Not saved to the gallery: the picture is neither PNG nor JPEG");
    return "";
  }
  // Without this test a missing HOME would make getFolder() answer "/Pictures/GLEBNIK", at the
  // root of the file system.
  if (home().empty() && xdgPicturesDir().empty()) {
    diagnostic("Not saved to the gallery: there is no home folder");
    return "";
  }
  const std::string folder = getFolder();
  if (!engine::FileUtils::getInstance().createDirectory(folder)) {
    diagnostic("Not saved to the gallery: cannot make " + folder);
    return "";
  }
  removeStaleTemporaries(folder);

  std::string temp = folder + "/" + kTemporaryPrefix + "XXXXXX" + kTemporarySuffix;
  // Replaces the six X's inside temp itself, so temp holds the real name from here on. The suffix
  // length, 4, tells it where they end. The file is created readable by its owner only, hence the
  // fchmod below.
  const int fd = ::mkstemps(temp.data(), static_cast<int>(std::strlen(kTemporarySuffix)));
  if (fd < 0) {
    diagnostic("Not saved to the gallery: cannot write in " + folder + ": " + std::strerror(errno));
    return "";
  }
  ::fchmod(fd, 0644);
  const bool written = writeAll(fd, bytes, count) && ::fsync(fd) == 0;
  // Read before close and unlink, which may change errno.
  const int writeError = errno;
  ::close(fd);
  if (!written) {
    ::unlink(temp.c_str());
    diagnostic("Not saved to the gallery: writing failed: " +
               std::string(std::strerror(writeError)));
    return "";
  }

  const std::string stem = folder + "/GLEBNIK-" + timeStamp();
  // Tries the plain stem first, then "-2", "-3" and so on up to "-1000". Only a taken name leads
  // to the next number; another error would repeat for each name, so it ends the save.
  for (int number = 1; number <= kMostNames; ++number) {
    const std::string target = stem + (number == 1 ? "" : "-" + std::to_string(number)) + extension;
    const int error = moveWithoutReplacing(temp, target);
    if (error == 0) {
      syncFolder(folder);
      return target;
    }
    if (error != EEXIST) {
      ::unlink(temp.c_str());
      diagnostic("Not saved to the gallery: " + target + ": " + std::strerror(error));
      return "";
    }
  }
  ::unlink(temp.c_str());
  diagnostic("Not saved to the gallery: every name for this second is taken");
  return "";
}

void DesktopGallery::setWriteHookForTests(std::function<void(size_t)> hook) {
  writeHook() = std::move(hook);
}
