// Whole-file writes that replace the target at once: the bytes go to a hidden temporary
// beside the target, are flushed to disk, and the temporary is renamed over the target, so a
// reader or a crash sees the old file or the new one, never half of one.
#pragma once

#include <filesystem>
#include <string_view>

namespace clay {

// Throws ClayError (one line, naming the file) when the file cannot be written; no temporary
// is left behind then.
void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace clay
