// Numbers written on command lines and in the configuration file: the whole
// text must be the number, in range; anything else is no number.
#pragma once

#include <optional>
#include <string_view>

namespace QuorServices {

std::optional<long long> ParseWholeNumber(std::string_view text, long long low, long long high);

// Decimal or exponent notation; NaN is never in range.
std::optional<double> ParseRealNumber(std::string_view text, double low, double high);

}  // namespace QuorServices
