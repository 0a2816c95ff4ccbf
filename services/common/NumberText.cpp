#include "services/common/NumberText.h"

#include <charconv>

namespace QuorServices {

std::optional<long long> ParseWholeNumber(std::string_view text, long long low, long long high) {
  long long value = 0;
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || stop != end || value < low || value > high) return std::nullopt;
  return value;
}

std::optional<double> ParseRealNumber(std::string_view text, double low, double high) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || stop != end || !(value >= low && value <= high)) return std::nullopt;
  return value;
}

}  // namespace QuorServices
