// The bake manifest, ".bake-manifest.json" in the out dir: for each product id its key and
// outputs, and a cache of input file hashes keyed by path, size and modification time (so a
// no-op bake reads no unchanged file). It is bookkeeping, not content: it is the one file of
// the out tree that may differ between two otherwise identical bakes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace bake {

struct ManifestEntry {
  std::string key;
  std::vector<std::string> outputs;
};

class Manifest {
 public:
  static constexpr const char* kFileName = ".bake-manifest.json";

  Manifest() = default;
  // The mutex guards the cache during a bake; moving happens only before one starts.
  Manifest(Manifest&& other) noexcept
      : products(std::move(other.products)), files(std::move(other.files)) {}
  Manifest& operator=(Manifest&& other) noexcept {
    products = std::move(other.products);
    files = std::move(other.files);
    return *this;
  }

  // A missing file gives an empty manifest; an unreadable one too, with `warning` set.
  static Manifest load(const std::filesystem::path& outDir, std::string* warning);
  // Written atomically. Throws BakeError.
  void save(const std::filesystem::path& outDir) const;

  const ManifestEntry* find(const std::string& productId) const;
  void set(const std::string& productId, ManifestEntry entry);
  void remove(const std::string& productId) { products.erase(productId); }
  const std::map<std::string, ManifestEntry>& entries() const { return products; }

  // Content hash of `path`, from the cache when its size and mtime are unchanged. Thread safe.
  std::string fileHash(const std::filesystem::path& path);

 private:
  struct CachedHash {
    uint64_t size = 0;
    int64_t mtime = 0;
    std::string hash;
  };

  std::map<std::string, ManifestEntry> products;
  std::map<std::string, CachedHash> files;
  std::mutex filesMutex;
};

}  // namespace bake
