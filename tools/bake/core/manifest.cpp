/*
 * Keeps the record of the last bake as JSON: each product's key and outputs, and a cache of input
 * file hashes. The baker loads it once, looks up and replaces entries as products finish, and
 * saves it at the end. Only the hash cache is locked here; callers guard the product entries
 * themselves.
 */
#include "tools/bake/core/manifest.h"

#include <nlohmann/json.hpp>

#include "tools/bake/core/atomic_file.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/content_hash.h"

namespace bake {

namespace fs = std::filesystem;
using nlohmann::json;

static constexpr int kFormat = 1;

Manifest Manifest::load(const fs::path& outDir, std::string* warning) {
  Manifest manifest;
  fs::path path = outDir / kFileName;
  std::error_code ec;
  if (!fs::exists(path, ec)) return manifest;
  try {
    json doc = json::parse(readFileBytes(path));
    // A document without a format counts as 0 and is refused as well.
    if (doc.value("format", 0) != kFormat) throw BakeError("unknown format");
    for (const auto& [id, entry] : doc.at("products").items()) {
      ManifestEntry e;
      e.key = entry.at("key").get<std::string>();
      e.outputs = entry.at("outputs").get<std::vector<std::string>>();
      manifest.products[id] = std::move(e);
    }
    for (const auto& [file, cached] : doc.at("files").items()) {
      manifest.files[file] = {cached.at("size").get<uint64_t>(), cached.at("mtime").get<int64_t>(),
                              cached.at("hash").get<std::string>()};
    }
  } catch (const std::exception& e) {
    if (warning) *warning = "ignoring unreadable " + path.string() + " (" + e.what() + ")";
    // Returns a fresh manifest, since the other may be half filled; everything is then rebuilt. A
    // missing file gives the same result without a warning.
    return Manifest();
  }
  return manifest;
}

void Manifest::save(const fs::path& outDir) const {
  json doc;
  doc["format"] = kFormat;
  json& productsJson = doc["products"] = json::object();
  for (const auto& [id, entry] : products)
    productsJson[id] = {{"key", entry.key}, {"outputs", entry.outputs}};
  json& filesJson = doc["files"] = json::object();
  for (const auto& [file, cached] : files)
    filesJson[file] = {{"size", cached.size}, {"mtime", cached.mtime}, {"hash", cached.hash}};
  writeFileAtomically(outDir / kFileName, doc.dump(1) + "\n");
}

// The pointer leads into the manifest's own entry, so it must not be used after that entry is
// removed.
const ManifestEntry* Manifest::find(const std::string& productId) const {
  auto it = products.find(productId);
  return it == products.end() ? nullptr : &it->second;
}

void Manifest::set(const std::string& productId, ManifestEntry entry) {
  products[productId] = std::move(entry);
}

std::string Manifest::fileHash(const fs::path& path) {
  std::error_code ec;
  auto status = fs::status(path, ec);
  if (ec || !fs::is_regular_file(status)) throw BakeError("missing input " + path.string());
  uint64_t size = fs::file_size(path, ec);
  int64_t mtime = fs::last_write_time(path, ec).time_since_epoch().count();
  std::string key = path.string();
  {
    std::lock_guard lock(filesMutex);
    auto it = files.find(key);
    // A file is read again only if its size or modification time differs from the cached one.
    if (it != files.end() && it->second.size == size && it->second.mtime == mtime)
      return it->second.hash;
  }
  // Hashed without the lock so that other workers can go on. Two of them may hash the same new
  // file, and the second simply stores its result over the first.
  std::string hash = hashFile(path);
  std::lock_guard lock(filesMutex);
  files[key] = {size, mtime, hash};
  return hash;
}

}  // namespace bake
