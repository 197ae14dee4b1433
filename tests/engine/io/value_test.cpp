#include "engine/io/value.h"

#include <gtest/gtest.h>

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

TEST(ValueTest, TypesOfTheConstructors) {
  EXPECT_EQ(Value().getType(), Value::Type::Null);
  EXPECT_EQ(Value(true).getType(), Value::Type::Bool);
  EXPECT_EQ(Value(3).getType(), Value::Type::Integer);
  EXPECT_EQ(Value(3L).getType(), Value::Type::Integer);
  EXPECT_EQ(Value(3LL).getType(), Value::Type::Integer);
  EXPECT_EQ(Value(3u).getType(), Value::Type::Integer);
  EXPECT_EQ(Value(1.5f).getType(), Value::Type::Float);
  EXPECT_EQ(Value(1.5).getType(), Value::Type::Float);
  EXPECT_EQ(Value("text").getType(), Value::Type::String);
  EXPECT_EQ(Value(std::string("text")).getType(), Value::Type::String);
  EXPECT_EQ(Value(ValueVector{}).getType(), Value::Type::Array);
  EXPECT_EQ(Value(ValueMap{}).getType(), Value::Type::Map);
}

struct ScalarCase {
  Value value;
  bool asBool;
  int64_t asInt;
  double asDouble;
  std::string asString;
};

TEST(ValueTest, ScalarConversions) {
  const std::vector<ScalarCase> cases = {
      {Value(), false, 0, 0, ""},
      {Value(true), true, 1, 1, "true"},
      {Value(false), false, 0, 0, "false"},
      {Value(42), true, 42, 42, "42"},
      {Value(0), false, 0, 0, "0"},
      {Value(-2.75), true, -2, -2.75, "-2.75"},
      {Value(0.1), true, 0, 0.1, "0.1"},
      {Value(1e300), true, std::numeric_limits<int64_t>::max(), 1e300, "1e+300"},
      {Value(" 12 "), true, 12, 12, " 12 "},
      {Value("12.7"), true, 12, 12.7, "12.7"},
      {Value("abc"), true, 0, 0, "abc"},
      {Value("0"), false, 0, 0, "0"},
      {Value("FALSE"), false, 0, 0, "FALSE"},
      {Value("no"), false, 0, 0, "no"},
      {Value(""), false, 0, 0, ""},
      {Value(ValueVector{1}), false, 0, 0, ""},
      {Value(ValueMap{{"a", 1}}), false, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.describe());
    EXPECT_EQ(c.value.asBool(), c.asBool);
    EXPECT_EQ(c.value.asInt64(), c.asInt);
    EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
    EXPECT_EQ(c.value.asString(), c.asString);
  }
  EXPECT_EQ(Value(int64_t{1} << 40).asInt(), std::numeric_limits<int>::max());
  EXPECT_EQ(Value(1.5).asFloat(), 1.5f);
}

TEST(ValueTest, ContainersCopyDeeplyAndLookupsNeverFail) {
  Value original(ValueMap{{"list", ValueVector{1, "two", ValueMap{{"three", 3.0}}}}});
  Value copy = original;
  copy.asValueMap()["list"].asValueVector().push_back(4);
  EXPECT_EQ(original["list"].size(), 3u);
  EXPECT_EQ(copy["list"].size(), 4u);
  EXPECT_NE(original, copy);
  EXPECT_EQ(original["list"][2]["three"], Value(3.0));
  EXPECT_NE(original["list"][2]["three"], Value(3));  // 3 and 3.0 differ in type
  EXPECT_TRUE(original["missing"]["deeper"][7].isNull());
  EXPECT_TRUE(Value(5)["key"].isNull());
  EXPECT_TRUE(Value(5).asValueMap().empty());
  EXPECT_TRUE(Value("x").asValueVector().empty());
  EXPECT_TRUE(original.hasKey("list"));
  EXPECT_FALSE(original.hasKey("nope"));
}

TEST(ValueTest, AssigningAValueFromInsideItselfIsSafe) {
  Value tree(ValueMap{{"child", ValueMap{{"leaf", "kept"}}}});
  tree = tree["child"];
  EXPECT_EQ(tree, Value(ValueMap{{"leaf", "kept"}}));
  Value list(ValueVector{ValueVector{1, 2}});
  list = std::move(list.asValueVector()[0]);
  EXPECT_EQ(list, Value(ValueVector{1, 2}));
  Value self(ValueVector{1});
  const Value& alias = self;
  self = alias;
  EXPECT_EQ(self, Value(ValueVector{1}));
}

TEST(ValueTest, MutableContainerAccessTurnsAValueIntoThatContainer) {
  Value value;
  value.asValueMap()["a"] = 1;
  EXPECT_EQ(value, Value(ValueMap{{"a", 1}}));
  value.asValueVector().push_back(true);
  EXPECT_EQ(value, Value(ValueVector{true}));
}

TEST(ValueTest, Describe) {
  Value value(ValueMap{{"b", ValueVector{1, 2.0, "x\"y", true, Value()}}, {"a", 0.5}});
  EXPECT_EQ(value.describe(), R"({"a":0.5,"b":[1,2.0,"x\"y",true,null]})");
}

}  // namespace
