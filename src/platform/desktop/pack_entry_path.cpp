// PackArchive's path rule, in the game and in the module "packs" alike.
#include "platform/desktop/pack_archive.h"

bool PackArchive::isSafeEntryPath(const std::string& path) {
  if (path.empty() || path[0] == '/') return false;
  for (char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || c == '\\') return false;
  }
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? slash : slash - start);
    // A folder entry ends in "/": its last part is empty and that is fine.
    if (part.empty() && slash != std::string::npos) return false;
    if (part == "." || part == "..") return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
    if (start == path.size()) return true;
  }
}
