// SharedModule: a part of the program built as its own shared library and loaded at its first
// use, so that a launch does not pay the dynamic loader for the libraries that only later
// scenes need (libcurl, GStreamer, libarchive and OpenSSL pull in some fifty others).
//
// A module "NAME" is the file "libglebnik_NAME.so". It is looked for in the running program's
// folder, then in the folder this build writes its modules to (the tests' programs live
// elsewhere). It exports one C function that returns its table of entry points; the table
// starts with its own size, so a module from another build is refused instead of called.
// Modules stay loaded until the process ends. Thread safe.
#pragma once

#include <string>
#include <vector>

namespace engine {

class SharedModule {
 public:
  // The table returned by the module's function `entry`, or null with a one-line reason in
  // *error. A module that failed to load is not tried again: the same reason is given.
  static const void* table(const std::string& name, const char* entry, size_t tableSize,
                           std::string* error);

  template <class Table>
  static const Table* table(const std::string& name, const char* entry, std::string* error) {
    return static_cast<const Table*>(table(name, entry, sizeof(Table), error));
  }

  // Where modules are looked for, in order. Tests point it at a folder without them; an empty
  // list puts the usual folders back. Modules already loaded stay.
  static void setSearchFolders(std::vector<std::string> folders);
  static std::vector<std::string> searchFolders();
};

}  // namespace engine
