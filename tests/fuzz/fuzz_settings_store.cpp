// Feeds arbitrary bytes to the settings store as its settings file: the bytes are written to a
// file of their own, the store is pointed at it and reset, and the game's keys are read with
// two different defaults. Besides the sanitizers it checks the reading rules against the JSON
// itself: a value of the asked type comes back as stored whatever the default, a missing key
// or a file that is not one JSON object gives the default, and reading never touches the file.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/io/settings_store.h"

namespace {

using json = nlohmann::json;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

std::string settingsPath() {
  char pattern[] = "/tmp/fuzz_settings_store.XXXXXX";
  const char* made = mkdtemp(pattern);
  return std::string(made ? made : "/tmp") + "/settings.json";
}

// Keys the game reads, plus the empty key and one that nothing writes.
const char* const kKeys[] = {"LANG", "SOUND_ON_OFF", "", "other"};

void checkKey(engine::SettingsStore& store, const json& file, const std::string& key) {
  const json* stored = nullptr;
  if (file.is_object()) {
    auto found = file.find(key);
    if (found != file.end()) stored = &*found;
  }
  const std::string text = store.getStringForKey(key, "a");
  if (stored && stored->is_string())
    check(text == stored->get<std::string>() && store.getStringForKey(key, "b") == text);
  else
    check(text == "a" && store.getStringForKey(key, "b") == "b");

  const bool flag = store.getBoolForKey(key, false);
  if (stored && stored->is_boolean())
    check(flag == stored->get<bool>() && store.getBoolForKey(key, true) == flag);
  if (!stored) check(!flag && store.getBoolForKey(key, true));

  const int number = store.getIntegerForKey(key, 7);
  if (stored && stored->is_number_integer()) {
    const bool fits = stored->is_number_unsigned()
                          ? stored->get<uint64_t>() <= uint64_t(std::numeric_limits<int>::max())
                          : stored->get<int64_t>() >= std::numeric_limits<int>::min() &&
                                stored->get<int64_t>() <= std::numeric_limits<int>::max();
    if (fits)
      check(number == stored->get<int64_t>() && store.getIntegerForKey(key, 8) == number);
    else
      check(number == 7 && store.getIntegerForKey(key, 8) == 8);
  }
  if (!stored) check(number == 7 && store.getIntegerForKey(key, 8) == 8);

  const float real = store.getFloatForKey(key, 0.5f);
  if (stored && stored->is_number())
    check(real == stored->get<float>() || (std::isnan(real) && std::isnan(stored->get<float>())));
  if (!stored || !stored->is_number()) check(real == 0.5f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The store's diagnostics would drown the fuzzer's own output.
  static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
  (void)quiet;
  static const std::string path = settingsPath();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) return 0;
  }
  engine::SettingsStore& store = engine::SettingsStore::getInstance();
  store.setFilePath(path);
  store.reset();
  const json file = json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  for (const char* key : kKeys)
    checkKey(store, file, key);
  // Also the first keys the file itself holds, whatever they are called.
  if (file.is_object()) {
    int n = 0;
    for (auto it = file.begin(); it != file.end() && n < 4; ++it, ++n)
      checkKey(store, file, it.key());
  }
  std::ifstream in(path, std::ios::binary);
  check(std::string(std::istreambuf_iterator<char>(in), {}) == bytes);
  return 0;
}
