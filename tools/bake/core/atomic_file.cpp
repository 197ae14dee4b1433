/*
 * Wraps the engine's atomic file calls for the baker, turning their error strings into BakeError,
 * and reads whole files.
 */
#include "tools/bake/core/atomic_file.h"

#include <fstream>
#include <sstream>

#include "engine/formats/atomic_file.h"
#include "tools/bake/core/bake_error.h"

namespace bake {

namespace fs = std::filesystem;

// Shared/a.png becomes Shared/.bake-a.png; staying in the same folder lets the later rename stay
// on one file system.
fs::path temporaryPathFor(const fs::path& target) {
  return target.parent_path() / (".bake-" + target.filename().string());
}

void commitTemporary(const fs::path& temporary, const fs::path& target) {
  std::string error;
  if (!engine::atomic_file::commit(temporary.string(), target.string(), &error))
    throw BakeError("cannot replace " + target.string() + " with " + temporary.string() + ": " +
                    error);
}

void writeFileAtomically(const fs::path& target, std::string_view bytes) {
  // Stays clear when there is no folder to create, so the test below covers both cases.
  std::error_code ec;
  // A bare file name (clay-preview's output, say) has no folder to create.
  if (!target.parent_path().empty()) fs::create_directories(target.parent_path(), ec);
  if (ec) throw BakeError("cannot create folder " + target.parent_path().string());
  std::string error;
  if (!engine::atomic_file::writeFile(target.string(), bytes.data(), bytes.size(), &error))
    throw BakeError("cannot write " + target.string() + ": " + error);
}

std::string readFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BakeError("cannot read " + path.string());
  std::ostringstream bytes;
  // For an empty file this sets the fail bit on bytes, not on in, so the result is an empty string
  // and not an error.
  bytes << in.rdbuf();
  if (in.bad()) throw BakeError("cannot read " + path.string());
  return bytes.str();
}

}  // namespace bake
