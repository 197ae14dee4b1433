/*
 * Passes hashing and unpacking on to a table of functions from a separately loaded module, and
 * gives false or an empty text when that module cannot be loaded.
 */
#include "platform/desktop/pack_archive.h"

#include "engine/loader/shared_module.h"
#include "platform/desktop/pack_archive_library.h"

namespace {

const PackModule* packModule(std::string* error) {
  std::string reason;
  const auto* module = engine::SharedModule::table<PackModule>("packs", PACK_MODULE_ENTRY, &reason);
  // Written only on failure and only if the caller wants it; sha256Hex passes null.
  if (!module && error) *error = "no resource-pack support: " + reason;
  return module;
}

}  // namespace

bool PackArchive::isAvailable(std::string* reason) {
  return packModule(reason) != nullptr;
}

std::string PackArchive::sha256Hex(const std::string& bytes) {
  const PackModule* module = packModule(nullptr);
  return module ? module->sha256Hex(bytes) : "";
}

bool PackArchive::unpack(const std::string& bytes, const std::string& target, std::string& error) {
  const PackModule* module = packModule(&error);
  if (!module) return false;
  return module->unpack(bytes, target, error);
}
