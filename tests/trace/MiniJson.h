// Just enough JSON to read a trace file back: a strict parser into a tree.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace QuorTest {

struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<JsonValue> array;
  std::map<std::string, JsonValue> object;

  // The member `key` of an object, or null when there is none.
  const JsonValue* find(const std::string& key) const;
};

// Throws std::runtime_error naming the offset of the first fault, including
// anything but white space after the value.
JsonValue ParseJson(std::string_view text);

}  // namespace QuorTest
