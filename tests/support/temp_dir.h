// A fresh directory under the system temp folder, removed with everything in it when the
// test ends, so tests never see each other's files.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return root; }
  std::string file(const std::string& relative) const { return (root / relative).string(); }
  // Writes a file (creating folders), returning its full path.
  std::string write(const std::string& relative, const std::string& contents) const;

 private:
  std::filesystem::path root;
};

std::string readFile(const std::string& path);

}  // namespace testing_support
