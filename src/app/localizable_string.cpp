#include "app/localizable_string.h"

#include "app/parameters.h"
#include "app/string_lookup.h"
#include "engine/io/file_utils.h"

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
  loadStringTable(*created, engine::FileUtils::getInstance().getStringFromFile("Localizable.xml"));
  instance.store(created, std::memory_order_release);
  return created;
}

void LocalizableString::resetForTests() {
  std::lock_guard lock(creationMutex);
  delete instance.exchange(nullptr);
}
