// ResourcePacks: the desktop's expansion resources. A pack (a language's narration, or a
// character) is a separate archive; "Packs/Packs.xml" among the assets lists each one with its
// size and SHA-256, and that list is what the game trusts, wherever the archive comes from.
//
// load(kind, name), on the engine thread:
//   - a pack already unpacked and verified: its folder is on the search paths; status 0;
//   - otherwise it is fetched with the engine's HTTP client from the packs address (--packs-url,
//     else the deployment settings' PACKS_ADDRESS: an https address of a folder, a loopback http
//     one, or a folder path found through the search paths, fetched as a local file), posting
//     "ANDROID_ODR_PROGRESS" as bytes arrive; then, on a worker thread, its size and hash are
//     checked and it is unpacked into a hidden folder beside its place in the writable folder
//     (Packs/NAME), which is swapped into place in one rename only when complete, and the
//     folder is appended to the search paths (lowest priority); status 2.
//   - an unknown pack, a failed or interrupted fetch, a wrong size or hash, or an archive with
//     an entry outside its folder: one diagnostic line, nothing installed, status 1.
// Statuses and progress go through PlatformBridge, so they arrive as on a phone.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class ResourcePacks {
 public:
  struct Pack {
    std::string name;
    std::string kind;  // "lang" or "character"
    std::string file;
    uint64_t size = 0;
    std::string sha256;
  };

  static ResourcePacks& getInstance();
  ~ResourcePacks();

  void load(const std::string& kind, const std::string& name);
  // Puts every installed and verified pack on the search paths.
  void mountInstalled();

  // The shipped list, read at the first use; null for a pack it does not name.
  const Pack* find(const std::string& kind, const std::string& name);
  // Where a pack is unpacked: <writable>/Packs/NAME.
  static std::string folderOf(const std::string& name);
  bool isInstalled(const Pack& pack) const;

  // For tests: wait for the unpacking under way; forget the list and what is in flight.
  void waitForTests();
  void resetForTests();

 private:
  ResourcePacks() = default;
  void readList();
  // The address the pack's archive is fetched from, or "" with a diagnostic.
  std::string addressOf(const Pack& pack, bool& localFile) const;
  void fetch(const Pack& pack);
  void install(const Pack& pack, const std::string& body);
  static bool mount(const std::string& folder);
  void finished(const std::string& name, int status);
  void removeStaleTemporaries() const;

  bool listRead = false;
  std::vector<Pack> packs;
  std::set<std::string> inFlight;  // engine thread
  std::mutex workersMutex;
  std::vector<std::thread> workers;
  std::shared_ptr<int> alive = std::make_shared<int>(0);  // answers after a reset are dropped
};
