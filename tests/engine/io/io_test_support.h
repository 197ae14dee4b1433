// Helpers shared by the io tests: saving and restoring the FileUtils singleton and environment
// variables, so that every test leaves the process as it found it.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/io/file_utils.h"
#include "support/scoped_env.h"

namespace io_test {

using testing_support::ScopedEnv;

// Restores FileUtils' search paths and writable path when it goes out of scope.
class FileUtilsState {
 public:
  FileUtilsState() : searchPaths(engine::FileUtils::getInstance().getSearchPaths()) {}
  ~FileUtilsState() {
    engine::FileUtils::getInstance().setSearchPaths(searchPaths);
    engine::FileUtils::getInstance().setWritablePath("");
    engine::FileUtils::getInstance().setWritableFolder("");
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
