// A small dynamically typed value: null, bool, integer, float, string, array or map. The
// property-list reader produces it (sprite atlases, particle descriptions), and game code reads
// it with the as…() accessors, which convert between the scalar types the way atlas and
// particle files need (a <string>"12"</string> read as an integer is 12, an <integer> read as a
// string is "12").
//
// - Integers are 64-bit, floats are doubles; asInt()/asFloat() narrow them.
// - A map keeps its keys SORTED (std::map): a property-list dictionary has no meaningful order,
//   and sorted keys make iteration and comparison deterministic.
// - Reading the wrong kind never fails: asValueMap() of a non-map is an empty map, operator[] of
//   a missing key is a null Value, and so on.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

class Value {
 public:
  enum class Type { Null, Bool, Integer, Float, String, Array, Map };

  Value() = default;
  Value(bool v) : type(Type::Bool), boolValue(v) {}
  template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) Value(T v)
      : type(Type::Integer), intValue(static_cast<int64_t>(v)) {}
  template <class T>
  requires std::is_floating_point_v<T> Value(T v)
      : type(Type::Float), floatValue(static_cast<double>(v)) {}
  Value(const char* v) : type(Type::String), stringValue(v ? v : "") {}
  Value(std::string v) : type(Type::String), stringValue(std::move(v)) {}
  Value(ValueVector v);
  Value(ValueMap v);

  Value(const Value& other);
  Value(Value&& other) noexcept;
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value();

  Type getType() const { return type; }
  bool isNull() const { return type == Type::Null; }
  bool isBool() const { return type == Type::Bool; }
  bool isInteger() const { return type == Type::Integer; }
  bool isFloat() const { return type == Type::Float; }
  bool isNumber() const { return type == Type::Integer || type == Type::Float; }
  bool isString() const { return type == Type::String; }
  bool isArray() const { return type == Type::Array; }
  bool isMap() const { return type == Type::Map; }

  // Scalar conversions:
  //   asBool:   bool as is; numbers != 0; string false for "", "0", "false", "no" (any case).
  //   asInt64:  integer as is; float truncated toward zero (clamped); bool 0/1; string parsed
  //             as a decimal number ("12", "12.7" → 12), 0 when it is not one.
  //   asDouble: number as is; bool 0/1; string parsed, 0 when it is not a number.
  //   asString: string as is; bool "true"/"false"; integer in decimal; float in the shortest
  //             text that reads back to the same double; "" for null, array and map.
  // Arrays, maps and null convert to false / 0 / "".
  bool asBool() const;
  int64_t asInt64() const;
  int asInt() const;  // asInt64 clamped to the int range
  double asDouble() const;
  float asFloat() const { return static_cast<float>(asDouble()); }
  std::string asString() const;

  // The container, or a shared empty one when this value is not of that kind.
  const ValueVector& asValueVector() const;
  const ValueMap& asValueMap() const;
  // Mutable access: turns a null value into an empty container first; a value of another kind
  // is replaced by an empty container.
  ValueVector& asValueVector();
  ValueMap& asValueMap();

  // Map lookup; a null Value when this is not a map or lacks the key.
  const Value& operator[](const std::string& key) const;
  // Array element; a null Value when this is not an array or the index is out of range.
  const Value& operator[](size_t index) const;
  bool hasKey(const std::string& key) const;
  // Elements of an array, entries of a map, 0 otherwise.
  size_t size() const;

  // Same type and same contents (1 and 1.0 differ).
  bool operator==(const Value& other) const;
  bool operator!=(const Value& other) const { return !(*this == other); }

  // A short JSON-like description for diagnostics and test failure messages.
  std::string describe() const;

  static const Value& null();

 private:
  void clear();
  void copyFrom(const Value& other);

  Type type = Type::Null;
  bool boolValue = false;
  int64_t intValue = 0;
  double floatValue = 0;
  std::string stringValue;
  std::unique_ptr<ValueVector> vectorValue;
  std::unique_ptr<ValueMap> mapValue;
};

}  // namespace engine
