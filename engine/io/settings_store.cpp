/*
 * Keeps settings in a JSON object in memory that mirrors one file. The public methods take the
 * mutex and then call the Locked helpers, which expect it to be held. Getters go through
 * findLocked() and setters through storeLocked(); both first call ensureLoadedLocked(), which
 * reads the file on first use or after the path has changed. Setters then write through
 * writeLocked(), and the dirty and badFile flags carry a failed write or an unusable file over to
 * the next one.
 */
#include "engine/io/settings_store.h"

#include <errno.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/trace/trace.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Gives "a/b" for "a/b/c.json", "/" for "/c.json", and "" for a bare name, which writeLocked()
// takes to mean that there is no folder to create.
std::string parentOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The deepest nesting of arrays and objects in a JSON text, counting outside strings only;
// stops counting once past `limit`, so a hostile file costs one pass and no recursion.
int nestingDepth(const std::string& text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      // The character after a backslash is skipped, so the quote in "a\"[" does not end the string
      // and the bracket is not counted.
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      // With a limit of 8 the ninth open bracket returns 9 at once, which is enough for the
      // caller's comparison.
      if (deepest > limit) return deepest;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// A number read back from the file is unsigned when positive; it is still the integer set.
bool sameKind(const json& a, const json& b) {
  // The JSON library compares numbers by value across types, so 1 equals 1.0; without this check,
  // replacing an integer by an equal float would look like no change.
  if (a.is_number_integer() || b.is_number_integer())
    return a.is_number_integer() && b.is_number_integer();
  return a.type() == b.type();
}

}  // namespace

SettingsStore& SettingsStore::getInstance() {
  static SettingsStore instance;
  return instance;
}

// The default path is worked out afresh on each call, which is how ensureLoadedLocked() notices a
// new writable directory. The mutex is not recursive, so code that already holds it must call this
// and not getFilePath().
std::string SettingsStore::currentPathLocked() const {
  if (!explicitPath.empty()) return explicitPath;
  return FileUtils::getInstance().getWritablePath() + "settings.json";
}

std::string SettingsStore::getFilePath() const {
  std::lock_guard lock(mutex);
  return currentPathLocked();
}

void SettingsStore::setFilePath(const std::string& path) {
  std::lock_guard lock(mutex);
  // Must come before the state is reset: writeLocked() saves values to loadedPath, which still
  // names the old file.
  if (loaded && dirty) writeLocked();
  explicitPath = path;
  loaded = false;
  badFile = false;
  dirty = false;
  values = json::object();
}

void SettingsStore::reset() {
  std::lock_guard lock(mutex);
  loaded = false;
  badFile = false;
  dirty = false;
  values = json::object();
}

void SettingsStore::ensureLoadedLocked() {
  std::string path = currentPathLocked();
  if (loaded && loadedPath == path) return;
  // loadedPath has not been updated yet, so the unwritten values go to the file they came from and
  // not to the new one.
  if (loaded && dirty) writeLocked();  // the default path moved (a new writable directory)

  // Marked as loaded before anything is read, so a missing or bad file is examined and reported
  // once and not on every lookup.
  loaded = true;
  loadedPath = path;
  badFile = false;
  dirty = false;
  values = json::object();

  // A process killed during an atomic write can leave its temporary file behind; this runs before
  // this store writes to the path itself.
  FileUtils::getInstance().removeStaleTemporaryFiles(path);
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) return;  // first run: defaults

  if (info.st_size > static_cast<off_t>(kMaxFileBytes)) {
    Log::diagnostic("settings", "the settings file " + path + " is corrupt (" +
                                    std::to_string(info.st_size) + " bytes, more than " +
                                    std::to_string(kMaxFileBytes) + "); starting from defaults");
    badFile = true;
    return;
  }
  std::string text;
  if (!FileUtils::readWholeFile(path, text)) {
    Log::diagnostic("settings", "cannot read the settings file " + path + ": " +
                                    std::strerror(errno) + "; starting from defaults");
    badFile = true;
    return;
  }
  // The size is checked again on the bytes actually read, since the file can grow after stat().
  // The depth is checked before parsing, so an overly nested text never reaches the JSON parser.
  if (text.size() > kMaxFileBytes || nestingDepth(text, kMaxDepth) > kMaxDepth) {
    Log::diagnostic("settings", "the settings file " + path +
                                    " is corrupt (too large or too deeply nested); starting from "
                                    "defaults");
    badFile = true;
    return;
  }
  // With exceptions off, a syntax error comes back as a discarded value. Valid JSON whose root is
  // not an object, such as [1], is refused as well.
  json parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    Log::diagnostic("settings",
                    "the settings file " + path + " is corrupt; starting from defaults");
    badFile = true;
    return;
  }
  // Only flat values are settings. Anything else is dropped from memory and the file is kept
  // as .bad on the next write, so what the store does not understand is never written back.
  size_t dropped = 0;
  for (auto item = parsed.begin(); item != parsed.end();) {
    if (item->is_structured()) {
      // erase() returns the iterator to the next item; advancing the erased one would be invalid.
      item = parsed.erase(item);
      ++dropped;
    } else {
      ++item;
    }
  }
  if (dropped) {
    Log::diagnostic("settings", "the settings file " + path + " holds " +
                                    std::to_string(dropped) +
                                    " value(s) that are not settings; ignoring them");
    badFile = true;
  }
  values = std::move(parsed);
}

// The returned pointer refers into values, so it may be used only while the mutex is held and
// before values is changed.
const json* SettingsStore::findLocked(const std::string& key) {
  ensureLoadedLocked();
  auto found = values.find(key);
  return found == values.end() ? nullptr : &*found;
}

bool SettingsStore::writeLocked() {
  if (badFile) {
    std::string keep = loadedPath + ".bad";
    // The rename has to come before the write below, which would otherwise replace the bad file.
    // ENOENT is no failure: the file has gone and there is nothing to keep.
    if (::rename(loadedPath.c_str(), keep.c_str()) != 0 && errno != ENOENT) {
      Log::diagnostic("settings",
                      "cannot keep the bad settings file as " + keep + ": " + std::strerror(errno));
    }
    badFile = false;
  }
  std::string folder = parentOf(loadedPath);
  if (!folder.empty()) FileUtils::getInstance().createDirectory(folder);
  // The replace handler substitutes invalid UTF-8 in a string; with the default handler dump()
  // would throw on it.
  std::string text = values.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  // A failed write leaves dirty set, so the next set or flush() tries again, even when that set
  // changes nothing.
  if (!FileUtils::getInstance().writeStringToFile(text, loadedPath)) return false;
  dirty = false;
  return true;
}

void SettingsStore::storeLocked(const std::string& key, json value) {
  ensureLoadedLocked();
  Trace::getInstance().write("settings", {{"key", key}, {"value", value}});
  // Writing back what is already on disk would only wear the storage (every start sets LANG).
  auto found = values.find(key);
  // A null value means removal, so it counts as unchanged when the key is already absent.
  const bool unchanged = value.is_null()
                             ? found == values.end()
                             : found != values.end() && sameKind(*found, value) && *found == value;
  // Equal values are still written while an earlier write is outstanding or the file on disk is
  // bad.
  if (unchanged && !dirty && !badFile) return;
  if (value.is_null()) {
    values.erase(key);
  } else {
    values[key] = value;
  }
  dirty = true;
  writeLocked();
}

std::string SettingsStore::getStringForKey(const std::string& key,
                                           const std::string& defaultValue) {
  std::lock_guard lock(mutex);
  const json* value = findLocked(key);
  if (value && value->is_string()) return value->get<std::string>();
  return defaultValue;
}

bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) {
  std::lock_guard lock(mutex);
  const json* value = findLocked(key);
  if (!value) return defaultValue;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number_integer()) {  // signed or unsigned
    // Other integers, such as 2, fall through to the default instead of counting as true.
    if (*value == 0) return false;
    if (*value == 1) return true;
  }
  if (value->is_string()) {
    const auto& text = value->get_ref<const std::string&>();
    if (text == "true") return true;
    if (text == "false") return false;
  }
  return defaultValue;
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) {
  std::lock_guard lock(mutex);
  const json* value = findLocked(key);
  if (!value) return defaultValue;
  constexpr auto lowest = std::numeric_limits<int>::min();
  constexpr auto highest = std::numeric_limits<int>::max();
  // Tested first because is_number_integer() is also true for unsigned numbers. Values outside the
  // int range are not clamped: 3000000000 gives the default.
  if (value->is_number_unsigned()) {
    auto number = value->get<uint64_t>();
    return number <= static_cast<uint64_t>(highest) ? static_cast<int>(number) : defaultValue;
  }
  if (value->is_number_integer()) {
    auto number = value->get<int64_t>();
    return number >= lowest && number <= highest ? static_cast<int>(number) : defaultValue;
  }
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  if (value->is_number_float()) {
    double number = value->get<double>();
    // The range is checked before the cast, which is undefined for a double that does not fit. 3.0
    // gives 3, while 3.5 gives the default.
    if (std::isfinite(number) && std::trunc(number) == number && number >= lowest &&
        number <= highest) {
      return static_cast<int>(number);
    }
  }
  return defaultValue;
}

float SettingsStore::getFloatForKey(const std::string& key, float defaultValue) {
  std::lock_guard lock(mutex);
  const json* value = findLocked(key);
  if (value && value->is_number()) return value->get<float>();
  return defaultValue;
}

void SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex);
  storeLocked(key, value);
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) {
  std::lock_guard lock(mutex);
  storeLocked(key, value);
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
  std::lock_guard lock(mutex);
  storeLocked(key, value);
}

void SettingsStore::setFloatForKey(const std::string& key, float value) {
  std::lock_guard lock(mutex);
  // Widening to double is exact, so getFloatForKey() gets the same float back. A null value makes
  // storeLocked() remove the key.
  storeLocked(key, std::isfinite(value) ? json(static_cast<double>(value)) : json(nullptr));
}

void SettingsStore::deleteValueForKey(const std::string& key) {
  std::lock_guard lock(mutex);
  storeLocked(key, nullptr);
}

bool SettingsStore::flush() {
  std::lock_guard lock(mutex);
  // A store that is not loaded has nothing pending, so this succeeds without reading the file.
  if (!loaded || !dirty) return true;
  return writeLocked();
}

}  // namespace engine
