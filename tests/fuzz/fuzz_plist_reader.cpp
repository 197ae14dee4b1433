// Feeds arbitrary bytes to the property-list reader as the text of an atlas or particle file,
// then reads every value back the way game code does. Besides the sanitizers it checks that
// nesting stops at the reader's depth limit and that scalars survive the string conversions
// game code leans on: an integer written as text reads back as the same integer, a finite
// float as the same double.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/io/plist_reader.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

void walk(const engine::Value& value, int depth) {
  check(depth <= engine::PlistReader::kMaxDepth);
  switch (value.getType()) {
    case engine::Value::Type::Integer:
      check(engine::Value(value.asString()).asInt64() == value.asInt64());
      break;
    case engine::Value::Type::Float: {
      const double d = value.asDouble();
      if (std::isfinite(d)) check(engine::Value(value.asString()).asDouble() == d);
      break;
    }
    case engine::Value::Type::Array:
      for (const engine::Value& item : value.asValueVector())
        walk(item, depth + 1);
      break;
    case engine::Value::Type::Map:
      for (const auto& [key, item] : value.asValueMap()) {
        // The very entry, not an equal one: a NaN float equals nothing, not even itself.
        check(&value[key] == &item);
        walk(item, depth + 1);
      }
      break;
    default:
      // Every scalar converts without failing; the result itself is free.
      (void)value.asBool();
      (void)value.asInt();
      (void)value.asFloat();
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reader's diagnostics would drown the fuzzer's own output.
  static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  walk(engine::PlistReader::readString(text, "fuzz.plist"), 0);
  return 0;
}
