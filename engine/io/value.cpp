/*
 * Implements a variant value that is null, a bool, an integer, a float, a string, an array or a
 * map. The type tag decides which member counts, and the containers are held through owning
 * pointers, so copying a Value copies its whole tree. The as… conversions return a neutral default
 * where nothing fits, and the const lookups return shared empty objects, so reads can be chained
 * without checks. The non-const container accessors differ: they turn the value into the requested
 * container.
 */
#include "engine/io/value.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace engine {

namespace {

// Lives until the program ends, so the const accessor can return a reference even when there is no
// array.
const ValueVector& emptyVector() {
  static const ValueVector empty;
  return empty;
}

const ValueMap& emptyMap() {
  static const ValueMap empty;
  return empty;
}

// The result points into the caller's text and must not outlive it.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

// strtod on a trimmed copy; 0 when the text does not start with a number.
double parseDouble(const std::string& text) {
  // strtod() needs a terminating zero, which a view does not promise, hence the copy.
  std::string copy(trimmed(text));
  if (copy.empty()) return 0;
  char* end = nullptr;
  double value = std::strtod(copy.c_str(), &end);
  if (end == copy.c_str()) return 0;
  return value;
}

// Converting a double outside the target range is undefined, so the ends are handled before the
// cast. Within the range the fraction is cut towards zero: 2.9 gives 2 and -2.9 gives -2.
int64_t clampToInt64(double value) {
  if (std::isnan(value)) return 0;
  constexpr double lowest = static_cast<double>(std::numeric_limits<int64_t>::min());
  constexpr double highest = 9223372036854775807.0;  // rounds to 2^63
  if (value <= lowest) return std::numeric_limits<int64_t>::min();
  // The constant is 2^63, one more than the largest int64_t, so the comparison has to include
  // equality.
  if (value >= highest) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(value);
}

std::string shortestDouble(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[64];
  // Without a precision, to_chars() writes the shortest text that reads back as the same double,
  // so 0.1 gives "0.1"; it also ignores the locale.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

void appendQuoted(std::string& out, const std::string& text) {
  out += '"';
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static const char* hex = "0123456789abcdef";
      out += "\\u00";
      out += hex[(c >> 4) & 0xf];
      out += hex[c & 0xf];
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace

Value::Value(ValueVector v)
    : type(Type::Array), vectorValue(std::make_unique<ValueVector>(std::move(v))) {}

Value::Value(ValueMap v) : type(Type::Map), mapValue(std::make_unique<ValueMap>(std::move(v))) {}

Value::Value(const Value& other) {
  copyFrom(other);
}

Value::Value(Value&& other) noexcept
    : type(other.type),
      boolValue(other.boolValue),
      intValue(other.intValue),
      floatValue(other.floatValue),
      stringValue(std::move(other.stringValue)),
      vectorValue(std::move(other.vectorValue)),
      mapValue(std::move(other.mapValue)) {
  // Moving leaves the source's type tag as it was, so without this it could claim to be an array
  // or a map while its pointer is empty.
  other.clear();
}

Value& Value::operator=(const Value& other) {
  if (this != &other) {
    // Copy first: `other` may live inside this value's own container.
    Value copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this != &other) {
    // Keep the old containers alive until the move is done: `other` may be one of their
    // elements.
    auto oldVector = std::move(vectorValue);
    // The old containers are destroyed when these locals go out of scope at the return, after the
    // last use of other.
    auto oldMap = std::move(mapValue);
    type = other.type;
    boolValue = other.boolValue;
    intValue = other.intValue;
    floatValue = other.floatValue;
    stringValue = std::move(other.stringValue);
    vectorValue = std::move(other.vectorValue);
    mapValue = std::move(other.mapValue);
    other.clear();
  }
  return *this;
}

Value::~Value() = default;

void Value::clear() {
  type = Type::Null;
  boolValue = false;
  intValue = 0;
  floatValue = 0;
  stringValue.clear();
  vectorValue.reset();
  mapValue.reset();
}

// Copies the tree: copying a vector or map copies its elements, which brings each nested Value
// back here through the copy constructor.
void Value::copyFrom(const Value& other) {
  type = other.type;
  boolValue = other.boolValue;
  intValue = other.intValue;
  floatValue = other.floatValue;
  stringValue = other.stringValue;
  vectorValue = other.vectorValue ? std::make_unique<ValueVector>(*other.vectorValue) : nullptr;
  mapValue = other.mapValue ? std::make_unique<ValueMap>(*other.mapValue) : nullptr;
}

// One shared object stands for every failed lookup, so callers get a reference that stays valid.
const Value& Value::null() {
  static const Value nullValue;
  return nullValue;
}

bool Value::asBool() const {
  switch (type) {
    case Type::Bool:
      return boolValue;
    case Type::Integer:
      return intValue != 0;
    case Type::Float:
      return floatValue != 0;
    case Type::String: {
      std::string lower(trimmed(stringValue));
      for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Blanks and case are ignored, so " No " is false. Any other text is true, including "0.0"
      // and "off".
      return !(lower.empty() || lower == "0" || lower == "false" || lower == "no");
    }
    default:
      return false;
  }
}

int64_t Value::asInt64() const {
  switch (type) {
    case Type::Bool:
      return boolValue ? 1 : 0;
    case Type::Integer:
      return intValue;
    case Type::Float:
      return clampToInt64(floatValue);
    case Type::String: {
      std::string_view text = trimmed(stringValue);
      int64_t parsed = 0;
      const char* begin = text.data();
      // from_chars() does not accept a leading plus sign, so it is stepped over.
      if (!text.empty() && text.front() == '+') ++begin;
      auto result = std::from_chars(begin, text.data() + text.size(), parsed);
      // The integer parse comes first because a double cannot hold every int64_t: 9007199254740993
      // would lose its last digit. Only when it fails or leaves characters over does the text go
      // through a double, so "12.7" gives 12, "1e3" gives 1000, and integers too large are
      // clamped.
      if (result.ec == std::errc() && result.ptr == text.data() + text.size()) return parsed;
      return clampToInt64(parseDouble(stringValue));
    }
    default:
      return 0;
  }
}

// Clamps instead of wrapping: 5000000000 gives 2147483647.
int Value::asInt() const {
  int64_t value = asInt64();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

double Value::asDouble() const {
  switch (type) {
    case Type::Bool:
      return boolValue ? 1 : 0;
    case Type::Integer:
      return static_cast<double>(intValue);
    case Type::Float:
      return floatValue;
    case Type::String:
      return parseDouble(stringValue);
    default:
      return 0;
  }
}

std::string Value::asString() const {
  switch (type) {
    case Type::Bool:
      return boolValue ? "true" : "false";
    case Type::Integer:
      return std::to_string(intValue);
    case Type::Float:
      return shortestDouble(floatValue);
    case Type::String:
      return stringValue;
    default:
      return "";
  }
}

const ValueVector& Value::asValueVector() const {
  return type == Type::Array && vectorValue ? *vectorValue : emptyVector();
}

const ValueMap& Value::asValueMap() const {
  return type == Type::Map && mapValue ? *mapValue : emptyMap();
}

// Changes the value when it is not an array: the old content is replaced by an empty array, so
// that the caller can fill it in place. On a non-const Value this overload is chosen even for
// reading, so use a const reference where the content must survive.
ValueVector& Value::asValueVector() {
  if (type != Type::Array || !vectorValue) *this = Value(ValueVector{});
  return *vectorValue;
}

ValueMap& Value::asValueMap() {
  if (type != Type::Map || !mapValue) *this = Value(ValueMap{});
  return *mapValue;
}

// A missing key or a value that is not a map gives null, which can be indexed again, so
// v["a"]["b"] works when "a" is absent. Nothing is inserted.
const Value& Value::operator[](const std::string& key) const {
  if (type != Type::Map || !mapValue) return null();
  auto found = mapValue->find(key);
  return found == mapValue->end() ? null() : found->second;
}

const Value& Value::operator[](size_t index) const {
  if (type != Type::Array || !vectorValue || index >= vectorValue->size()) return null();
  return (*vectorValue)[index];
}

bool Value::hasKey(const std::string& key) const {
  return type == Type::Map && mapValue && mapValue->count(key) > 0;
}

// Counts elements of arrays and maps only; a string has size 0 whatever its length.
size_t Value::size() const {
  if (type == Type::Array && vectorValue) return vectorValue->size();
  if (type == Type::Map && mapValue) return mapValue->size();
  return 0;
}

bool Value::operator==(const Value& other) const {
  // No conversion between types takes place: integer 1 and float 1.0 differ. A float holding NaN
  // is not equal even to itself.
  if (type != other.type) return false;
  switch (type) {
    case Type::Null:
      return true;
    case Type::Bool:
      return boolValue == other.boolValue;
    case Type::Integer:
      return intValue == other.intValue;
    case Type::Float:
      return floatValue == other.floatValue;
    case Type::String:
      return stringValue == other.stringValue;
    case Type::Array:
      return asValueVector() == other.asValueVector();
    case Type::Map:
      return asValueMap() == other.asValueMap();
  }
  return false;
}

// Writes compact text close to JSON, recursing into containers. Unlike asString(), it quotes
// strings and shows null, arrays and maps instead of returning "".
std::string Value::describe() const {
  std::string out;
  switch (type) {
    case Type::Null:
      return "null";
    case Type::Bool:
    case Type::Integer:
      return asString();
    case Type::Float: {
      // The search for letters also spares "1e+22", "inf" and "nan", which must not get a ".0".
      std::string text = asString();
      // Keep floats recognisable: 1 → 1.0.
      if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
      return text;
    }
    case Type::String:
      appendQuoted(out, stringValue);
      return out;
    case Type::Array: {
      out += '[';
      bool first = true;
      for (const Value& element : asValueVector()) {
        if (!first) out += ',';
        first = false;
        out += element.describe();
      }
      out += ']';
      return out;
    }
    case Type::Map: {
      out += '{';
      bool first = true;
      for (const auto& [key, element] : asValueMap()) {
        if (!first) out += ',';
        first = false;
        appendQuoted(out, key);
        out += ':';
        out += element.describe();
      }
      out += '}';
      return out;
    }
  }
  return out;
}

}  // namespace engine
