/*
 * Opens shared libraries by module name and hands out the table of entry points each one returns.
 * A request takes the mutex, looks in the map and, on a miss, walks the search folders and opens
 * the library, storing success and failure alike. The size check follows the lookup, so it applies
 * to cached modules too. Replacing the folder list drops the failed entries so that they can be
 * tried again.
 */
#include "engine/loader/shared_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <mutex>

namespace engine {

namespace {

struct Loaded {
  const size_t* table = nullptr;  // a table starts with its size
  std::string path;
  std::string error;
};

// Guards both containers below; it is not recursive, so code holding it must call foldersLocked(),
// not searchFolders().
std::mutex mutex;
std::map<std::string, Loaded> loaded;  // by module name
std::vector<std::string> chosenFolders;

std::string programFolder() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  std::string text(path, static_cast<size_t>(length));
  const size_t slash = text.rfind('/');
  return slash == std::string::npos ? "" : text.substr(0, slash);
}

std::vector<std::string> foldersLocked() {
  if (!chosenFolders.empty()) return chosenFolders;
  std::vector<std::string> folders;
  const std::string program = programFolder();
  if (!program.empty()) folders.push_back(program);
#ifdef GLEBNIK_MODULE_FOLDER
  if (program != GLEBNIK_MODULE_FOLDER) folders.push_back(GLEBNIK_MODULE_FOLDER);
#endif
  return folders;
}

Loaded load(const std::string& name, const char* entry) {
  const std::string file = "libglebnik_" + name + ".so";
  Loaded result;
  for (const std::string& folder : foldersLocked()) {
    result.path = folder + "/" + file;
    // A missing file moves on to the next folder, but a file that exists and fails to load ends
    // the search with its own reason.
    if (::access(result.path.c_str(), F_OK) != 0) continue;
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call. Nothing closes the
    // handle, since the table's functions live in the library.
    void* handle = ::dlopen(result.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = ::dlerror();
      result.error = "cannot load " + result.path + ": " + (why ? why : "unknown reason");
      return result;
    }
    using Entry = const void* (*)();
    auto function = reinterpret_cast<Entry>(::dlsym(handle, entry));
    if (!function) {
      result.error = result.path + " has no " + entry;
      return result;
    }
    result.table = static_cast<const size_t*>(function());
    if (!result.table) result.error = result.path + " gave no table";
    return result;
  }
  result.error = "the " + name + " module (" + file + ") is not installed";
  return result;
}

}  // namespace

const void* SharedModule::table(const std::string& name, const char* entry, size_t tableSize,
                                std::string* error) {
  std::lock_guard lock(mutex);
  auto found = loaded.find(name);
  if (found == loaded.end()) found = loaded.emplace(name, load(name, entry)).first;
  const Loaded& module = found->second;
  if (!module.table) {
    if (error) *error = module.error;
    return nullptr;
  }
  // A module reporting 48 bytes where the caller expects 40 is refused, though its entry stays
  // cached.
  if (*module.table != tableSize) {
    // Built from other sources than the program: calling into it could do anything.
    if (error) *error = module.path + " is not this build's " + name + " module";
    return nullptr;
  }
  return module.table;
}

void SharedModule::setSearchFolders(std::vector<std::string> folders) {
  std::lock_guard lock(mutex);
  chosenFolders = std::move(folders);
  // A module not found before may be found now, and one found stays.
  for (auto it = loaded.begin(); it != loaded.end();)
    it = it->second.table ? std::next(it) : loaded.erase(it);
}

std::vector<std::string> SharedModule::searchFolders() {
  std::lock_guard lock(mutex);
  return foldersLocked();
}

}  // namespace engine
