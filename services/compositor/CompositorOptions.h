// quor-compositor's command line and the one setting it shares with the
// module (COMPOSITOR_CLIENT_PORT in the configuration file).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QuorCompositor {

struct CompositorOptions {
  int port = 8307;
  int idealWidth = 1440;
  int idealHeight = 1600;
  double hz = 90.0;
  double statsIntervalS = 0.0;  // 0: statistics only at exit
  std::string snapshotPath;     // empty: no snapshot
  int snapshotEvery = 0;        // 0: the snapshot is written at exit
  std::string tracePath;        // empty: no timeline of the refreshes
  // Fault injection.
  int delayMs = 0;       // every reply this much late
  int dropEvery = 0;     // every Nth request is never answered
  int garbageEvery = 0;  // every Nth reply is bytes that do not parse
  int forgetAfterMs = 3000;  // a process silent this long is forgotten
  bool quiet = false;
  bool help = false;
};

// Applies COMPOSITOR_CLIENT_PORT from the configuration file's text, read by
// the module's rules; a value that is no port is reported in `warnings`.
void ApplyConfig(std::string_view text, CompositorOptions& options, std::vector<std::string>& warnings);

// Applies the arguments (without the program name); an error text for a bad one.
std::optional<std::string> ApplyArguments(const std::vector<std::string>& args, CompositorOptions& options);

std::string UsageText();

}  // namespace QuorCompositor
