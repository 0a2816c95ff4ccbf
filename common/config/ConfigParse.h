// The rules of the configuration file's text, shared by the module's store
// and by the stand-in programs that read the same file: they must agree on
// every line, or a program would listen where the module never looks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Quor {

struct ConfigEntry {
  std::string key;
  std::string value;
};

// Lines are trimmed, "#" starts a comment line, the first "=" splits key and
// value (neither trimmed again: "A = B" is the key "A " with the value " B"),
// the first definition of a key wins, and an empty value is no definition
// (a later line may still give one). Each line skipped for a fault adds its
// warning text, newline included, to `problems`.
std::vector<ConfigEntry> ParseConfigText(std::string_view content, std::vector<std::string>* problems = nullptr);

}  // namespace Quor
