/*
 * Looks up a key in the current language, using a string table that is loaded once and shared
 * between threads. get asks for the language, takes the table from table() and traces the text it
 * found. A failed load still publishes its table, so later calls neither read the file again nor
 * repeat the message.
 */
#include "app/localizable_string.h"

#include "app/parameters.h"
#include "app/string_lookup.h"
#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/trace/trace.h"

namespace {
constexpr const char* kFile = "Localizable.xml";
}  // namespace

std::atomic<LocalizableString*> LocalizableString::instance{nullptr};
std::mutex LocalizableString::creationMutex;

std::string LocalizableString::get(const std::string& key) {
  const std::string language = getCurrentLang();
  std::string text = lookUpString(*table(), key, language);
  // Every text a screen shows passes here: the trace tells which language it came in.
  engine::Trace::getInstance().write("string",
                                     {{"key", key}, {"language", language}, {"text", text}});
  return text;
}

std::string LocalizableString::getCurrentLang() {
  return Parameters::getInstance()->getLanguage();
}

LocalizableString* LocalizableString::table() {
  // The usual path takes no lock. This acquire pairs with the release store below, so a thread
  // that sees the pointer also sees the finished document.
  if (LocalizableString* existing = instance.load(std::memory_order_acquire)) return existing;
  std::lock_guard lock(creationMutex);
  // Another thread may have built the table while this one waited. Relaxed is enough here because
  // the mutex already orders the two.
  if (LocalizableString* existing = instance.load(std::memory_order_relaxed)) return existing;
  auto* created = new LocalizableString();
  const engine::FileUtils& files = engine::FileUtils::getInstance();
  const std::string path = files.fullPathForFilename(kFile);
  // A missing file is loaded as empty text. The messages below test path first, so that it is
  // reported as missing and not as a parse error.
  const pugi::xml_parse_result parsed =
      loadStringTable(*created, path.empty() ? "" : files.getStringFromFile(path));
  // The game runs on with what was read; a child would see keys instead of names, so say why.
  if (path.empty())
    engine::Log::console(std::string("LocalizableString: ") + kFile +
                         " is missing; every text shows its key");
  else if (!parsed)
    engine::Log::console("LocalizableString: " + path + " is not a complete string table (" +
                         parsed.description() + " at byte " + std::to_string(parsed.offset) +
                         "); texts after that show their keys");
  else if (!created->child("LocalizableString"))
    engine::Log::console("LocalizableString: " + path +
                         " has no LocalizableString table; every text shows its key");
  instance.store(created, std::memory_order_release);
  return created;
}

void LocalizableString::resetForTests() {
  std::lock_guard lock(creationMutex);
  // exchange clears the pointer and hands back the old one; deleting null does nothing.
  delete instance.exchange(nullptr);
}
