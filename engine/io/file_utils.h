// File utilities: the ordered list of search paths through which every relative asset name is
// resolved, the writable directory, and whole-file reads and atomic whole-file writes.
//
// Search paths
// - Kept exactly as given (a trailing '/' is optional; "" means the current directory).
// - fullPathForFilename(name): an absolute name is returned as is when it names an existing
//   regular file; a relative name is tried as searchPath + "/" + name for each search path in
//   order and the first existing regular file wins. "" when nothing is found.
// - No lookup cache: a lookup is one stat() per search path, which keeps the result always
//   current (a file written or removed later is seen at once).
// - Thread safety: the host extends the list from another thread while the engine thread
//   resolves files. The list is an immutable snapshot swapped under a mutex, so a lookup works
//   on one consistent list from start to end and never sees a half-updated one.
//
// Writing
// - writeStringToFile / writeDataToFile replace a file atomically: the bytes go to a temporary
//   file in the same folder (".NAME.tmp-XXXXXX"), which is fsynced and renamed over the target;
//   then the folder is fsynced. A crash at any moment leaves either the old or the new content.
//   On failure they print one diagnostic line, remove the temporary file and return false.
//   The target folder must exist (createDirectory makes it).
//
// Writable directory
// - getWritablePath() ends with '/'. Default: $XDG_DATA_HOME/FOLDER/ when XDG_DATA_HOME is an
//   absolute path, else $HOME/.local/share/FOLDER/, where FOLDER is what setWritableFolder was
//   given (the host passes the application's), or the executable's name. setWritablePath (the
//   host's --writable) replaces it. The directory is created when getWritablePath() is called.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
 public:
  static FileUtils& getInstance();

  void setSearchPaths(const std::vector<std::string>& paths);
  std::vector<std::string> getSearchPaths() const;
  // Appends at the end by default (the new path loses to every earlier one); front = true
  // puts it first.
  void addSearchPath(const std::string& path, bool front = false);

  std::string fullPathForFilename(const std::string& filename) const;
  // A regular file, found through the search paths (relative) or directly (absolute).
  bool isFileExist(const std::string& filename) const;
  // A directory, found through the search paths (relative) or directly (absolute).
  bool isDirectoryExist(const std::string& dirPath) const;

  // The whole file found by fullPathForFilename; "" / empty when missing or unreadable.
  std::string getStringFromFile(const std::string& filename) const;
  std::vector<uint8_t> getDataFromFile(const std::string& filename) const;

  // Atomic replacement of the file at fullPath (not resolved through the search paths).
  bool writeStringToFile(const std::string& data, const std::string& fullPath) const;
  bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const;

  // Removes a file (not a directory) at a full path; false when it could not be removed.
  bool removeFile(const std::string& fullPath) const;
  // Creates the directory and any missing parents; true when it exists afterwards.
  bool createDirectory(const std::string& path) const;

  std::string getWritablePath() const;
  // "" goes back to the default.
  void setWritablePath(const std::string& dir);
  // The default writable directory's folder name; "" goes back to the executable's name.
  void setWritableFolder(const std::string& name);

  static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

  // Removes temporary files that an atomic write of fullPath left behind when the process was
  // killed in the middle of it. Only call it while nothing else writes that file.
  void removeStaleTemporaryFiles(const std::string& fullPath) const;

  // Reads a file at a path as is (no search paths). False when it cannot be opened or read.
  static bool readWholeFile(const std::string& path, std::string& out);

 private:
  FileUtils() = default;
  std::shared_ptr<const std::vector<std::string>> snapshot() const;
  bool writeBytes(const char* data, size_t size, const std::string& fullPath) const;

  mutable std::mutex mutex;
  std::shared_ptr<const std::vector<std::string>> searchPaths =
      std::make_shared<const std::vector<std::string>>();
  std::string writablePath;  // "" = default
  std::string writableFolder;
};

}  // namespace engine
