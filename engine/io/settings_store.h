// The key-value settings store: the few values an application keeps between runs.
//
// - One JSON object in one file (default FileUtils::getWritablePath() + "settings.json"), read
//   lazily on first use. Each value keeps its JSON type: string, bool, integer or float.
// - Every set rewrites the whole file at once with FileUtils' atomic write (temporary file, fsync,
//   rename, fsync of the folder), so a kill -9 at any moment keeps every write that returned.
//   A set whose write fails stays in memory and is written by the next set or by flush().
// - Every set writes the trace record {"kind":"settings","key":…,"value":…}; a set of the value
//   already on disk (same type and value) leaves the file alone.
// - A settings file is a few hundred bytes: one larger than kMaxFileBytes (64 KiB), or nested
//   deeper than kMaxDepth, is corrupt. Values that are arrays or objects are not settings: they
//   are ignored with one diagnostic and the file is kept as .bad on the next set.
// - A corrupt or unreadable file gives one diagnostic line and the store starts from defaults;
//   the bad file is left alone until the next set, which first renames it to "settings.json.bad"
//   (replacing an older one) and then writes the new file.
// - Reading a key stored with another type:
//     bool:    bool; integer 0 / 1; string "true" / "false".
//     integer: integer within the int range; bool as 0 / 1; float with an integral value.
//     float:   float; integer.
//     string:  string only.
//   Anything else, and a missing key, gives the default.
// - Floats are stored as doubles. JSON has no NaN or infinity: setting a non-finite float
//   removes the key (reads give the default).
// - Thread safe (one mutex), though the game uses it from the main thread only.
#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class SettingsStore {
 public:
  static constexpr size_t kMaxFileBytes = 64 * 1024;
  static constexpr int kMaxDepth = 8;

  static SettingsStore& getInstance();

  std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
  bool getBoolForKey(const std::string& key, bool defaultValue = false);
  int getIntegerForKey(const std::string& key, int defaultValue = 0);
  float getFloatForKey(const std::string& key, float defaultValue = 0);

  void setStringForKey(const std::string& key, const std::string& value);
  void setBoolForKey(const std::string& key, bool value);
  void setIntegerForKey(const std::string& key, int value);
  void setFloatForKey(const std::string& key, float value);
  // Removes a key (a write like any set; the trace record's value is null).
  void deleteValueForKey(const std::string& key);

  // Writes the file when a set could not be written; true when everything is on disk.
  bool flush();

  // "" goes back to the default path. A different path forgets what is in memory (anything
  // unwritten is flushed to the old file first); the new file is read on next use.
  void setFilePath(const std::string& path);
  std::string getFilePath() const;

  // For tests: forgets everything in memory; the next use re-reads the file.
  void reset();

 private:
  SettingsStore() = default;
  std::string currentPathLocked() const;
  void ensureLoadedLocked();
  const nlohmann::json* findLocked(const std::string& key);
  void storeLocked(const std::string& key, nlohmann::json value);
  bool writeLocked();

  mutable std::mutex mutex;
  std::string explicitPath;  // "" = default
  std::string loadedPath;    // the file the memory belongs to
  bool loaded = false;
  bool badFile = false;  // the file on disk could not be read: keep it as .bad on next write
  bool dirty = false;    // memory holds something the file lacks
  nlohmann::json values = nlohmann::json::object();
};

}  // namespace engine
