// Helpers shared by the io tests: saving and restoring the FileUtils singleton and environment
// variables, so that every test leaves the process as it found it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/io/file_utils.h"

namespace io_test {

// Sets (or unsets, with nullopt) an environment variable for the lifetime of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name(name) {
    if (const char* old = ::getenv(name)) previous = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (previous) {
      ::setenv(name.c_str(), previous->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name;
  std::optional<std::string> previous;
};

// Restores FileUtils' search paths and writable path when it goes out of scope.
class FileUtilsState {
 public:
  FileUtilsState() : searchPaths(engine::FileUtils::getInstance().getSearchPaths()) {}
  ~FileUtilsState() {
    engine::FileUtils::getInstance().setSearchPaths(searchPaths);
    engine::FileUtils::getInstance().setWritablePath("");
  }

 private:
  std::vector<std::string> searchPaths;
};

// Names of every entry (hidden ones included) directly in a folder.
inline std::set<std::string> listFolder(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

}  // namespace io_test
