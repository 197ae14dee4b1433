// The baker's side of atomic file replacement (engine/formats/atomic_file.h): the same writes,
// with folders created and failures thrown as BakeError.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace bake {

// The temporary an external tool writes `target` to: same folder, hidden, same extension
// (tools such as sox pick the format from the extension).
std::filesystem::path temporaryPathFor(const std::filesystem::path& target);

// Writes `bytes` to `target`, creating its folder. Throws BakeError on failure, leaving
// no temporary file behind.
void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// fsyncs `temporary` and renames it over `target`. Throws BakeError on failure.
void commitTemporary(const std::filesystem::path& temporary, const std::filesystem::path& target);

// Whole file as bytes. Throws BakeError when it cannot be read.
std::string readFileBytes(const std::filesystem::path& path);

}  // namespace bake
