// A file's bytes, read-only and mapped into memory instead of copied: a 16 MB sprite sheet is
// read straight from the page cache, with no 16 MB buffer to fault in and fill first. Where a
// file cannot be mapped (an empty one, a pipe) its bytes are read into memory instead; either
// way data() and size() are the whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // The file at a full path (no search paths). False with the reason in *error when it cannot
  // be opened or read; a file mapped before is let go first.
  bool open(const std::string& fullPath, std::string* error = nullptr);
  const uint8_t* data() const { return bytes; }
  size_t size() const { return length; }

 private:
  void release();

  const uint8_t* bytes = nullptr;
  size_t length = 0;
  bool mapped = false;
  std::string copy;  // the bytes, when they could not be mapped
};

}  // namespace engine
