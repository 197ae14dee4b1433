// What PackArchive asks of libarchive and OpenSSL, behind the module "packs"
// (libglebnik_packs.so, see engine/loader/shared_module.h): they and the libraries they bring
// are loaded by the first pack, not by every launch. The functions are also linked directly
// where the module cannot be used (the fuzz target).
#pragma once

#include <cstddef>
#include <string>

namespace pack_library {

// As PackArchive::sha256Hex and PackArchive::unpack.
std::string sha256Hex(const std::string& bytes);
bool unpack(const std::string& bytes, const std::string& target, std::string& error);

}  // namespace pack_library

struct PackModule {
  size_t size = sizeof(PackModule);
  std::string (*sha256Hex)(const std::string& bytes);
  bool (*unpack)(const std::string& bytes, const std::string& target, std::string& error);
};

inline constexpr const char* PACK_MODULE_ENTRY = "glebnik_packs_module";
