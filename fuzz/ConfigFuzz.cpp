// The configuration file is machine-wide: any process (or a hand with an
// editor) may have written it. The module's store and the stand-in programs
// read it by one set of rules and must agree on every byte of it, or a
// program would listen where the module never looks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/config/ConfigParse.h"
#include "services/common/ConfigText.h"

namespace {

bool IsTrimSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> problems;
  const std::vector<Quor::ConfigEntry> entries = Quor::ParseConfigText(text, &problems);
  const QuorServices::ConfigValues values = QuorServices::ParseConfigText(text);

  if (values.size() != entries.size()) __builtin_trap();
  for (const Quor::ConfigEntry& entry : entries) {
    // A definition has a key and a value, comes from one trimmed line, and
    // is the first of its key.
    if (entry.key.empty() || entry.value.empty() || entry.key[0] == '#') __builtin_trap();
    if (entry.key.find_first_of("=\n") != std::string::npos || entry.value.find('\n') != std::string::npos) {
      __builtin_trap();
    }
    if (IsTrimSpace(entry.key.front()) || IsTrimSpace(entry.value.back())) __builtin_trap();
    auto found = values.find(entry.key);
    if (found == values.end() || found->second != entry.value) __builtin_trap();
  }
  for (const std::string& problem : problems) {
    if (problem.empty() || problem.back() != '\n') __builtin_trap();
  }
  return 0;
}
