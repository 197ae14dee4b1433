/*
 * Turns a request for a listed pack into an unpacked folder on the search paths. The request runs
 * from load through addressOf and fetch to a worker thread in install, whose outcome is posted
 * back to the engine thread and ends in finished. inFlight holds the pack's name from fetch to
 * finished, so a second request meanwhile starts nothing. Tasks posted by install carry a weak
 * pointer to alive and do nothing once a reset has replaced it.
 */
#include "platform/desktop/resource_packs.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <pugixml.hpp>
#include <string_view>

#include "app/deployment_settings.h"
#include "app/game_options.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/net/http_client.h"
#include "engine/net/http_request.h"
#include "engine/net/http_response.h"
#include "engine/services/url_opener.h"
#include "engine/trace/trace.h"
#include "platform/desktop/pack_archive.h"
#include "platform/platform_bridge.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kListFile = "Packs/Packs.xml";
// Holds the pack's SHA-256 inside its unpacked folder; install writes it last, so a folder that
// has it was unpacked whole.
constexpr const char* kHashFile = ".pack-sha256";
constexpr double kFetchTimeout = 600;
enum Status { kPresent = 0, kFailed = 1, kLoaded = 2 };

void diagnostic(std::string_view line) {
  engine::Log::diagnostic("platform", line);
}

void trace(const std::string& name, const std::string& outcome) {
  engine::Trace::getInstance().write(
      "bridge", {{"op", "resourcePack"}, {"name", name}, {"outcome", outcome}});
}

// A path as the path of a file:// address.
std::string percentEncoded(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // Two hex digits per byte: a space, 0x20, gives hex[2] and hex[0], so "%20".
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string packsRoot() {
  return engine::FileUtils::getInstance().getWritablePath() + "Packs";
}

// The worker's news for the engine thread; none once the engine has shut down.
void onEngineThread(std::function<void()> task) {
  if (engine::Director* director = engine::Director::peekInstance())
    director->runOnMainThread(std::move(task));
}

void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

ResourcePacks& ResourcePacks::getInstance() {
  static ResourcePacks instance;
  return instance;
}

// Joins the workers first, since they use this object and destroying a std::thread that is still
// joinable ends the program.
ResourcePacks::~ResourcePacks() {
  waitForTests();
}

void ResourcePacks::readList() {
  if (listRead) return;
  // Set before the file is read, so a missing or broken list is reported once and not tried again
  // until a reset.
  listRead = true;
  const std::string path = engine::FileUtils::getInstance().fullPathForFilename(kListFile);
  pugi::xml_document doc;
  if (path.empty() || !doc.load_file(path.c_str())) {
    diagnostic(std::string(kListFile) +
               " is missing or unreadable; no resource pack can be loaded");
    return;
  }
  for (pugi::xml_node node : doc.child("Packs").children("Pack")) {
    Pack pack{node.attribute("name").value(), node.attribute("kind").value(),
              node.attribute("file").value(), node.attribute("size").as_ullong(),
              node.attribute("sha256").value()};
    // The name becomes one folder under Packs and the file one name after the base address, so
    // neither may hold a slash. A SHA-256 is 32 bytes, written as 64 hex digits. A bad entry is
    // skipped and the rest of the list still counts.
    if (pack.name.empty() || !PackArchive::isSafeEntryPath(pack.name) ||
        pack.name.find('/') != std::string::npos || !PackArchive::isSafeEntryPath(pack.file) ||
        pack.file.find('/') != std::string::npos || pack.sha256.size() != 64) {
      diagnostic(std::string(kListFile) + ": the pack \"" + pack.name +
                 "\" is ill-described; ignored");
      continue;
    }
    packs.push_back(pack);
  }
}

// The pointer leads into packs, so it holds only until resetForTests clears the list. Of two equal
// entries the first wins.
const ResourcePacks::Pack* ResourcePacks::find(const std::string& kind, const std::string& name) {
  readList();
  for (const Pack& pack : packs)
    if (pack.kind == kind && pack.name == name) return &pack;
  return nullptr;
}

std::string ResourcePacks::folderOf(const std::string& name) {
  return packsRoot() + "/" + name;
}

bool ResourcePacks::isInstalled(const Pack& pack) const {
  std::string hash;
  if (!engine::FileUtils::readWholeFile(folderOf(pack.name) + "/" + kHashFile, hash)) return false;
  return hash == pack.sha256;
}

// True also when the folder is on the search paths already, with or without a closing slash, so
// repeated calls add it once.
bool ResourcePacks::mount(const std::string& folder) {
  engine::FileUtils& files = engine::FileUtils::getInstance();
  if (!files.isDirectoryExist(folder)) {
    diagnostic("The resource folder " + folder + " does not exist; not added");
    return false;
  }
  for (const std::string& path : files.getSearchPaths())
    if (path == folder || path == folder + "/") return true;
  files.addSearchPath(folder);  // at the end: the game's own files keep winning
  return true;
}

void ResourcePacks::mountInstalled() {
  readList();
  for (const Pack& pack : packs)
    if (isInstalled(pack)) mount(folderOf(pack.name));
}

void ResourcePacks::load(const std::string& kind, const std::string& name) {
  const Pack* found = find(kind, name);
  if (!found) {
    diagnostic("There is no resource pack for the " +
               std::string(kind == "lang" ? "language " : "character ") + name);
    trace(name, "unknown");
    PlatformBridge::onResourcesStatus(kFailed);
    return;
  }
  const Pack pack = *found;
  // The request under way will report the status, so this one reports none of its own.
  if (inFlight.count(pack.name)) {
    diagnostic("The resource pack " + pack.name + " is already being loaded");
    return;
  }
  if (isInstalled(pack) && mount(folderOf(pack.name))) {
    trace(pack.name, "present");
    PlatformBridge::onResourcesStatus(kPresent);
    return;
  }
  // Only when nothing is in flight: the temporary folder of a running install looks the same as
  // one left behind.
  if (inFlight.empty()) removeStaleTemporaries();
  fetch(pack);
}

std::string ResourcePacks::addressOf(const Pack& pack, bool& localFile) const {
  std::string base = GameOptions::getInstance().packsUrl;
  if (base.empty()) base = DeploymentSettings::getInstance().getAddress("PACKS_ADDRESS");
  if (base.empty()) base = "Packs";
  // "Packs//" becomes "Packs", so joining it with the file name gives one slash; a lone "/" stays.
  while (base.size() > 1 && base.back() == '/')
    base.pop_back();
  localFile = engine::UrlOpener::schemeOf(base).empty();
  if (!DeploymentSettings::isAcceptedAddress(base)) {
    diagnostic("The packs address " + base + " is neither https, loopback http nor a folder");
    return "";
  }
  if (!localFile) return base + "/" + pack.file;
  const std::string path =
      engine::FileUtils::getInstance().fullPathForFilename(base + "/" + pack.file);
  if (path.empty()) {
    diagnostic("The resource pack " + pack.file + " is not in the folder " + base);
    return "";
  }
  return "file://" + percentEncoded(fs::absolute(path).string());
}

void ResourcePacks::fetch(const Pack& pack) {
  bool localFile = false;
  const std::string url = addressOf(pack, localFile);
  if (url.empty()) {
    trace(pack.name, "no address");
    PlatformBridge::onResourcesStatus(kFailed);
    return;
  }
  inFlight.insert(pack.name);
  trace(pack.name, "fetching");
  engine::RefPtr<engine::HttpRequest> request(engine::HttpRequest::create());
  request->setUrl(url);
  request->setTimeout(kFetchTimeout);
  request->setLocalFilesAllowed(localFile);
  // A longer answer is not this pack: stop reading at its size plus one byte.
  request->setMaxResponseBytes(static_cast<size_t>(pack.size) + 1);
  request->setOwner(alive);
  const uint64_t size = pack.size;
  request->setProgressCallback([size](uint64_t received, uint64_t total) {
    // When no total is known the listed size is used: 50 bytes of a listed 200 give 0.25. With
    // neither there is no ratio to report, and the return avoids dividing by zero.
    const uint64_t whole = total > 0 ? total : size;
    if (whole == 0) return;
    PlatformBridge::onResourcesProgress(
        static_cast<float>(std::min<double>(1.0, static_cast<double>(received) / whole)));
  });
  request->setResponseCallback([this, pack](engine::HttpClient*, engine::HttpResponse* response) {
    if (response->getResponseCode() != 200) {
      const std::string why = response->getErrorBuffer().empty()
                                  ? "status " + std::to_string(response->getResponseCode())
                                  : response->getErrorBuffer();
      diagnostic("The resource pack " + pack.name + " could not be fetched (" + why + ")");
      finished(pack.name, kFailed);
      return;
    }
    std::string body = response->getResponseData();
    std::lock_guard lock(workersMutex);
    workers.emplace_back([this, pack, body = std::move(body)] { install(pack, body); });
  });
  engine::HttpClient::getInstance()->send(request);
}

// Worker thread: check, unpack aside, swap into place; the engine thread then mounts it.
void ResourcePacks::install(const Pack& pack, const std::string& body) {
  // Posts the failure, because inFlight belongs to the engine thread. The task copies the name, as
  // pack may be gone when it runs, and its token keeps it from touching an object that was reset
  // or destroyed.
  auto fail = [this, &pack](const std::string& why) {
    diagnostic("The resource pack " + pack.name + " was not installed: " + why);
    onEngineThread([this, name = pack.name, token = std::weak_ptr<int>(alive)] {
      if (!token.expired()) finished(name, kFailed);
    });
  };
  if (body.size() != pack.size)
    return fail("it is " + std::to_string(body.size()) + " bytes, not " +
                std::to_string(pack.size));
  std::string unavailable;
  if (!PackArchive::isAvailable(&unavailable)) return fail(unavailable);
  if (PackArchive::sha256Hex(body) != pack.sha256) return fail("its SHA-256 does not match");
  const std::string root = packsRoot();
  if (!engine::FileUtils::getInstance().createDirectory(root)) return fail("cannot make " + root);
  // mkdtemp writes random characters over the X's in this string: "fr" may give ".fr-a1B2c3". The
  // folder lies beside its target because rename cannot cross file systems, and the leading dot is
  // what removeStaleTemporaries looks for.
  std::string aside = root + "/." + pack.name + "-XXXXXX";
  if (!::mkdtemp(aside.data())) return fail("cannot make a folder in " + root);
  std::string error;
  std::error_code ignored;
  if (!PackArchive::unpack(body, aside, error) ||
      !engine::FileUtils::getInstance().writeStringToFile(pack.sha256, aside + "/" + kHashFile)) {
    fs::remove_all(aside, ignored);
    return fail(error.empty() ? "cannot write its files" : error);
  }
  syncFolder(aside);
  const std::string target = folderOf(pack.name);
  // Into place in one step: the old folder (if any) and the new one trade places.
  const bool swapped =
      ::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0;
  // The exchange needs both folders to exist, so a first install, with no target yet, fails there
  // and takes the plain rename. That one can replace only an empty folder; with a full one it
  // fails and the old content stays.
  if (!swapped && ::rename(aside.c_str(), target.c_str()) != 0) {
    // Read at once, since remove_all may change errno.
    const std::string why = std::strerror(errno);
    fs::remove_all(aside, ignored);
    return fail("cannot move it into place: " + why);
  }
  if (swapped) fs::remove_all(aside, ignored);  // now the old content
  syncFolder(root);
  onEngineThread([this, target, name = pack.name, token = std::weak_ptr<int>(alive)] {
    if (token.expired()) return;
    finished(name, mount(target) ? kLoaded : kFailed);
  });
}

void ResourcePacks::finished(const std::string& name, int status) {
  // Frees the name, so a failed pack can be requested again.
  inFlight.erase(name);
  trace(name, status == kLoaded ? "loaded" : "failed");
  PlatformBridge::onResourcesStatus(status);
}

void ResourcePacks::removeStaleTemporaries() const {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(packsRoot(), error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 1 && name[0] == '.' && entry.is_directory(error))
      fs::remove_all(entry.path(), error);
  }
}

// Joins outside the lock, so a fetch that ends meanwhile can still add its worker, which this call
// does not wait for. Tasks the workers posted to the engine thread may still be pending.
void ResourcePacks::waitForTests() {
  std::vector<std::thread> running;
  {
    std::lock_guard lock(workersMutex);
    running.swap(workers);
  }
  for (std::thread& worker : running)
    if (worker.joinable()) worker.join();
}

void ResourcePacks::resetForTests() {
  // Waits first, because workers read alive to make their tokens. Replacing it then expires the
  // tokens of tasks not yet run, which drop their result.
  waitForTests();
  alive = std::make_shared<int>(0);
  inFlight.clear();
  packs.clear();
  listRead = false;
}
