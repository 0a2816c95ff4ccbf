#include "common/platform/RandomUuid.h"

#include <random>

namespace Quor {

std::string RandomUuidString() {
  static constexpr char kDigits[] = "1234567890abcdef";
  std::random_device device;
  std::mt19937 generator(device());
  std::uniform_int_distribution<int> pick(0, 15);
  std::string out = "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
  for (char& c : out) {
    if (c == 'x') c = kDigits[pick(generator)];
  }
  return out;
}

}  // namespace Quor
