// Drives the settings store's setters with arbitrary bytes: each command is one byte for the
// setter and the key, then the value's bytes (a length-prefixed string, a bool, an int or a
// float). After every command the file on disk must be one JSON object holding the value just
// set under its key (floats that are not finite: no key), and a store that reads the file
// afresh must give back every value as the setters left it. That is what a child's settings
// rely on across a restart; the sanitizers watch the rest.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "engine/io/settings_store.h"

namespace {

using json = nlohmann::json;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

std::string settingsPath() {
  char pattern[] = "/tmp/fuzz_settings_writes.XXXXXX";
  const char* made = mkdtemp(pattern);
  return std::string(made ? made : "/tmp") + "/settings.json";
}

const char* const kKeys[] = {"LANG",           "SOUND_ON_OFF",    "SHOW_TUTORIAL",
                             "PHOTOSHARE_AGE", "PHOTOSHARE_NAME", "",
                             "ratio",          "k\xc3\xa9y"};

struct Input {
  const uint8_t* data;
  size_t size;
  bool take(void* out, size_t n) {
    if (size < n) return false;
    std::memcpy(out, data, n);
    data += n, size -= n;
    return true;
  }
};

using Stored = std::variant<std::monostate, std::string, bool, int, float>;

bool isUtf8(const std::string& text) {
  try {
    (void)json(text).dump();
    return true;
  } catch (const json::exception&) {
    return false;
  }
}

// afterRestart: a string that is not UTF-8 was written with replacement characters, so only
// valid ones must come back byte for byte.
void checkReadBack(engine::SettingsStore& store, const std::map<std::string, Stored>& expected,
                   bool afterRestart) {
  for (const auto& [key, value] : expected) {
    if (const auto* text = std::get_if<std::string>(&value)) {
      if (!afterRestart || isUtf8(*text)) check(store.getStringForKey(key, "\x01") == *text);
    } else if (const bool* flag = std::get_if<bool>(&value)) {
      check(store.getBoolForKey(key, !*flag) == *flag);
    } else if (const int* number = std::get_if<int>(&value)) {
      check(store.getIntegerForKey(key, *number ^ 1) == *number);
    } else if (const float* real = std::get_if<float>(&value)) {
      check(store.getFloatForKey(key, 0.25f) == (std::isfinite(*real) ? *real : 0.25f));
    } else {
      check(store.getStringForKey(key, "gone") == "gone");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = std::freopen("/dev/null", "w", stderr) != nullptr;
  (void)quiet;
  static const std::string path = settingsPath();
  ::unlink(path.c_str());
  engine::SettingsStore& store = engine::SettingsStore::getInstance();
  store.setFilePath(path);
  store.reset();

  std::map<std::string, Stored> expected;
  Input in{data, size};
  for (int commands = 0; commands < 64; ++commands) {
    uint8_t command = 0;
    if (!in.take(&command, 1)) break;
    const std::string key = kKeys[command & 7];
    switch ((command >> 3) % 5) {
      case 0: {
        uint8_t length = 0;
        if (!in.take(&length, 1) || in.size < length) return 0;
        std::string text(reinterpret_cast<const char*>(in.data), length);
        in.data += length, in.size -= length;
        store.setStringForKey(key, text);
        expected[key] = text;
        break;
      }
      case 1:
        store.setBoolForKey(key, command & 0x80);
        expected[key] = bool(command & 0x80);
        break;
      case 2: {
        int number = 0;
        if (!in.take(&number, sizeof number)) return 0;
        store.setIntegerForKey(key, number);
        expected[key] = number;
        break;
      }
      case 3: {
        float real = 0;
        if (!in.take(&real, sizeof real)) return 0;
        store.setFloatForKey(key, real);
        expected[key] = std::isfinite(real) ? Stored(real) : Stored(std::monostate{});
        break;
      }
      default:
        store.deleteValueForKey(key);
        expected[key] = std::monostate{};
        break;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {  // nothing has been stored yet, so nothing was written
      for (const auto& [name, value] : expected)
        check(std::holds_alternative<std::monostate>(value));
      continue;
    }
    const json onDisk = json::parse(std::string(std::istreambuf_iterator<char>(file), {}), nullptr,
                                    /*allow_exceptions=*/false);
    check(onDisk.is_object());
    check(onDisk.contains(key) == !std::holds_alternative<std::monostate>(expected[key]));
  }
  checkReadBack(store, expected, false);
  store.reset();  // as at the next start
  checkReadBack(store, expected, true);
  return 0;
}
