// The collector's command line and the two settings it shares with the
// module's log sender (LOG_SEND_HOST, LOG_SEND_PORT in the configuration file).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QuorCollector {

struct CollectorOptions {
  std::string host = "127.0.0.1";
  int port = 5395;
  bool json = false;
  bool help = false;

  std::string endpoint() const { return "tcp://" + host + ":" + std::to_string(port); }
};

// Applies LOG_SEND_HOST and LOG_SEND_PORT from the configuration text, read
// by the module's rules (trimmed lines, "#" comments, the first "=" splits,
// the first definition of a key wins, empty values are no definition). A
// value that is no valid port is reported in `warnings` and ignored, as the
// module falls back to its default.
void ApplyConfig(std::string_view text, CollectorOptions& options, std::vector<std::string>& warnings);

// Applies the arguments (without the program name) over the options.
// Returns an error text for a bad argument.
std::optional<std::string> ApplyArguments(const std::vector<std::string>& args, CollectorOptions& options);

std::string UsageText();

}  // namespace QuorCollector
