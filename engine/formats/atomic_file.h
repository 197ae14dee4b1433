// Atomic file replacement: the bytes go to a temporary file beside the target, are synced, and
// the temporary is renamed over the target, so a reader or a crash sees the old file or the new
// one, never a mix. One copy for the engine's file writes, the audio mix, the application's
// own files and the baker.
//
// Temporaries are named ".NAME.tmp-XXXXXX" (a dot file beside NAME; mkstemp fills the X's), so
// that a left-over one can be recognised and removed by the next write.
#pragma once

#include <cstddef>
#include <string>

namespace engine::atomic_file {

// ".NAME.tmp-": the start of the name of every temporary of a write of NAME.
std::string temporaryPrefix(const std::string& baseName);
// Length of the random end of a temporary's name.
constexpr size_t kRandomLength = 6;

// Creates a fresh temporary beside `target` with the target's mode (0644 for a new file) and
// returns its descriptor, its path in *temporary; -1 with the reason in *error.
int createTemporary(const std::string& target, std::string* temporary, std::string* error);

// Whether a commit also waits for the disk. Durable survives a power cut; Renamed only survives
// the process being killed (the rename is still atomic), for scratch files written again each
// time they are needed, where a sync would cost more than the work that made them.
enum class Sync { Durable, Renamed };

// Syncs `temporary`, renames it over `target` and syncs the folder (Sync::Durable), or only
// renames it (Sync::Renamed). On failure the temporary is removed and *error says why.
bool commit(const std::string& temporary, const std::string& target, std::string* error,
            Sync sync = Sync::Durable);

// The whole of `data` as the new content of `target`; false with the reason in *error and the
// target untouched.
bool writeFile(const std::string& target, const void* data, size_t size, std::string* error);

}  // namespace engine::atomic_file
