// PackArchive: what a downloaded resource pack must pass before any of it is used — its size
// and SHA-256 against the list the game ships, and an unpack that refuses the whole archive at
// the first entry that is not a plain file or folder inside the pack (an absolute path, "..",
// a link, a device), so that nothing lands outside the pack's folder.
#pragma once

#include <cstdint>
#include <string>

class PackArchive {
 public:
  static constexpr uint64_t kMaxUnpackedBytes = 1ull << 30;
  static constexpr size_t kMaxEntries = 100000;

  // Whether the libraries that check and unpack packs can be loaded (see
  // pack_archive_library.h); false with a one-line reason.
  static bool isAvailable(std::string* reason);
  // Lower-case hex; empty when the libraries cannot be loaded.
  static std::string sha256Hex(const std::string& bytes);
  // A path an entry may have: relative, no "." or ".." part, no empty part, no backslash or
  // control character.
  static bool isSafeEntryPath(const std::string& path);
  // Unpacks the tar archive `bytes` into the existing, empty folder `target`, fsyncing every
  // file. False with a one-line reason in `error`; the caller then removes `target`.
  static bool unpack(const std::string& bytes, const std::string& target, std::string& error);
};
