// Appending printable values to a message text: the one formatting rule that
// LogStream and ThrowStream share. Enums print through their ToString
// printers, found by argument-dependent lookup in the enum's namespace.
#pragma once

#include <charconv>
#include <concepts>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace Quor {

template <class T>
void AppendText(std::string& out, const T& value) {
  if constexpr (std::is_enum_v<T>) {
    out += ToString(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    out += value ? "1" : "0";
  } else if constexpr (std::is_same_v<T, char>) {
    out += value;
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    out += std::string_view(value);
  } else if constexpr (std::is_integral_v<T>) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
  } else {
    // Floats, pointers and types with a stream operator print as a standard
    // stream prints them.
    std::ostringstream stream;
    stream << value;
    out += stream.str();
  }
}

}  // namespace Quor
