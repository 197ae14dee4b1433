#include "app/localizable_string.h"

#include <cstdio>

#include "app/parameters.h"
#include "app/string_lookup.h"
#include "engine/io/file_utils.h"

namespace {
constexpr const char* kFile = "Localizable.xml";
}  // namespace

std::atomic<LocalizableString*> LocalizableString::instance{nullptr};
std::mutex LocalizableString::creationMutex;

std::string LocalizableString::get(const std::string& key) {
  return lookUpString(*table(), key, getCurrentLang());
}

std::string LocalizableString::getCurrentLang() {
  return Parameters::getInstance()->getLanguage();
}

LocalizableString* LocalizableString::table() {
  if (LocalizableString* existing = instance.load(std::memory_order_acquire)) return existing;
  std::lock_guard lock(creationMutex);
  if (LocalizableString* existing = instance.load(std::memory_order_relaxed)) return existing;
  auto* created = new LocalizableString();
  const engine::FileUtils& files = engine::FileUtils::getInstance();
  const std::string path = files.fullPathForFilename(kFile);
  const pugi::xml_parse_result parsed =
      loadStringTable(*created, path.empty() ? "" : files.getStringFromFile(path));
  // The game runs on with what was read; a child would see keys instead of names, so say why.
  if (path.empty())
    std::printf("LocalizableString: %s is missing; every text shows its key\n", kFile);
  else if (!parsed)
    std::printf(
        "LocalizableString: %s is not a complete string table (%s at byte %td); texts "
        "after that show their keys\n",
        path.c_str(), parsed.description(), parsed.offset);
  else if (!created->child("LocalizableString"))
    std::printf("LocalizableString: %s has no LocalizableString table; every text shows its key\n",
                path.c_str());
  instance.store(created, std::memory_order_release);
  return created;
}

void LocalizableString::resetForTests() {
  std::lock_guard lock(creationMutex);
  delete instance.exchange(nullptr);
}
