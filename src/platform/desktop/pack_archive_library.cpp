// The module "packs": libarchive's and OpenSSL's side of PackArchive (pack_archive_library.h),
// built as its own shared library so that only a game that installs a resource pack loads them.
#include "platform/desktop/pack_archive_library.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/desktop/pack_archive.h"

namespace {

// A write may take only part of the data, so pointer and size move on together until nothing is
// left. A write interrupted by a signal is repeated.
bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Makes every missing folder of `relative` below target.
bool makeFolders(const std::string& target, const std::string& relative) {
  // Only parts followed by a slash become folders: "a/b/c.txt" makes "a" and "a/b" and leaves
  // "c.txt" for the caller to create.
  for (size_t slash = relative.find('/'); slash != std::string::npos;
       slash = relative.find('/', slash + 1)) {
    const std::string folder = target + "/" + relative.substr(0, slash);
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
    struct stat info {};
    // EEXIST says only that the name is taken. lstat does not follow links, so a link or a plain
    // file in a folder's place fails here and nothing is written through it.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  }
  return true;
}

}  // namespace

namespace pack_library {

std::string sha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr)) return "";
  static const char* hex = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first, one digit each: the byte 0xAF gives 10 and 15, so "af". The 32 bytes of a
    // SHA-256 become 64 characters.
    text += hex[digest[i] >> 4];
    text += hex[digest[i] & 15];
  }
  return text;
}

bool unpack(const std::string& bytes, const std::string& target, std::string& error) {
  // The deleter frees the reader on each of the many returns below.
  std::unique_ptr<archive, decltype(&archive_read_free)> reader(archive_read_new(),
                                                                archive_read_free);
  // Tar is the only format enabled and no decompression filter is, so a compressed archive is not
  // unwrapped. The reader works straight from the memory of bytes, which must stay unchanged until
  // the end.
  archive_read_support_format_tar(reader.get());
  if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
    error = std::string("not a tar archive: ") + archive_error_string(reader.get());
    return false;
  }
  uint64_t unpacked = 0;
  size_t entries = 0;
  archive_entry* entry = nullptr;
  for (;;) {
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    // Warnings count as damage too: anything but a clean header ends the unpacking.
    if (status != ARCHIVE_OK) {
      error = std::string("the archive is damaged: ") + archive_error_string(reader.get());
      return false;
    }
    // Counts before comparing, so entry 100,000 is accepted and the next one refused. Folders
    // count as well as files.
    if (++entries > PackArchive::kMaxEntries) {
      error = "the archive holds too many entries";
      return false;
    }
    const char* name = archive_entry_pathname(entry);
    const std::string path = name ? name : "";
    // Tested before the path is joined to target, so a refused name never reaches the file system.
    if (!PackArchive::isSafeEntryPath(path)) {
      error = "the entry \"" + path + "\" points outside the pack";
      return false;
    }
    const mode_t type = archive_entry_filetype(entry);
    // A hard link in a tar can carry the type of a plain file, so the type alone would not reveal
    // it.
    if (archive_entry_hardlink(entry) || (type != AE_IFREG && type != AE_IFDIR)) {
      error = "the entry \"" + path + "\" is not a plain file or folder";
      return false;
    }
    std::string relative = path;
    if (!relative.empty() && relative.back() == '/') relative.pop_back();
    if (type == AE_IFDIR) {
      // The trailing slash removed above is put back, because makeFolders creates only what stands
      // before a slash. Folders may be listed twice or after their contents without harm.
      if (!makeFolders(target, relative + "/")) {
        error = "cannot make the folder " + relative;
        return false;
      }
      continue;
    }
    const la_int64_t size = archive_entry_size(entry);
    // Adds the declared size before anything of this file is written: 600 MiB followed by 500 MiB
    // stops at the second header, while exactly 1 GiB passes. The sum cannot wrap, as the total so
    // far is at most 1 GiB and a size is below 2^63.
    if (size < 0 || (unpacked += static_cast<uint64_t>(size)) > PackArchive::kMaxUnpackedBytes) {
      error = "the archive unpacks to more than 1 GiB";
      return false;
    }
    if (!makeFolders(target, relative)) {
      error = "cannot make the folders of " + relative;
      return false;
    }
    const std::string file = target + "/" + relative;
    // O_EXCL: a second entry of the same name would replace what the first one wrote.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      error = "cannot write " + relative + ": " + std::strerror(errno);
      return false;
    }
    bool ok = true;
    const void* block = nullptr;
    size_t blockSize = 0;
    la_int64_t offset = 0;
    for (;;) {
      const int read = archive_read_data_block(reader.get(), &block, &blockSize, &offset);
      if (read == ARCHIVE_EOF) break;
      if (read != ARCHIVE_OK) {
        error = "the archive is damaged in " + relative;
        ok = false;
        break;
      }
      // Blocks come with their own offset, and a sparse file skips ranges. Seeking there leaves a
      // gap that reads as zeros instead of moving later data forward.
      if (::lseek(fd, offset, SEEK_SET) != offset ||
          !writeAll(fd, static_cast<const char*>(block), blockSize)) {
        error = "cannot write " + relative + ": " + std::strerror(errno);
        ok = false;
        break;
      }
    }
    // Syncs only a file that was written completely. The descriptor is closed either way.
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
      // A failed fsync has set no text of its own; the failures in the loop have.
      if (error.empty()) error = "cannot write " + relative;
      return false;
    }
  }
  return true;
}

namespace {
// Filled once when the library is loaded, member by member, and constant from then on.
const PackModule table = [] {
  PackModule module;
  module.sha256Hex = sha256Hex;
  module.unpack = unpack;
  return module;
}();
}  // namespace

}  // namespace pack_library

// C linkage keeps the name unmangled so that it can be looked up, and the attribute exports it
// even if the library hides its symbols by default. The table is static, so the pointer is good
// for as long as the library stays loaded.
extern "C" __attribute__((visibility("default"))) const void* glebnik_packs_module() {
  return &pack_library::table;
}
