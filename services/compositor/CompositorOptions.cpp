/*
 * Fills one CompositorOptions from two sources, the configuration text and the command line, and
 * holds the help text. Both sources write into the same struct, so whichever is applied last wins
 * for the port, the one setting they share. They treat bad input differently: a bad configuration
 * value becomes a warning and the earlier value stays, while a bad argument ends the reading with
 * an error text. An option that neither source names keeps the value it had.
 */
#include "services/compositor/CompositorOptions.h"

#include "services/common/ArgumentReader.h"
#include "services/common/ConfigText.h"
#include "services/common/NumberText.h"

namespace QuorCompositor {

using QuorServices::ParseRealNumber;
using QuorServices::ParseWholeNumber;

void ApplyConfig(std::string_view text, CompositorOptions& options, std::vector<std::string>& warnings) {
  const QuorServices::ConfigValues values = QuorServices::ParseConfigText(text);
  // Without the key nothing is warned about, and options.port stays as the caller set it.
  if (auto it = values.find("COMPOSITOR_CLIENT_PORT"); it != values.end()) {
    // Port 0 is outside the range and so gets the warning. The upper bound also makes the cast to
    // int lossless.
    if (auto port = ParseWholeNumber(it->second, 1, 65535)) {
      options.port = static_cast<int>(*port);
    } else {
      warnings.push_back("ignoring COMPOSITOR_CLIENT_PORT=" + it->second + " in the configuration file (not a port)");
    }
  }
}

std::optional<std::string> ApplyArguments(const std::vector<std::string>& args, CompositorOptions& options) {
  QuorServices::ArgumentReader reader(args);
  while (reader.next()) {
    const std::string& arg = reader.name();
    // The three lambdas share one convention: nullopt means the value was stored, a text says why
    // it was not, and `out` is written only on success.
    auto integer = [&](int& out, long long low, long long high) -> std::optional<std::string> {
      auto text = reader.value();
      if (!text) return "option " + arg + " needs a value";
      auto parsed = ParseWholeNumber(*text, low, high);
      if (!parsed) {
        return "option " + arg + ": '" + *text + "' is not a whole number from " + std::to_string(low) + " to " +
               std::to_string(high);
      }
      // The cast cannot overflow as long as callers pass bounds that fit an int; the largest below
      // is 1 << 30 (1073741824), under the limit of 2147483647.
      out = static_cast<int>(*parsed);
      return std::nullopt;
    };
    auto real = [&](double& out, double low, double high) -> std::optional<std::string> {
      auto text = reader.value();
      if (!text) return "option " + arg + " needs a value";
      auto parsed = ParseRealNumber(*text, low, high);
      if (!parsed) return "option " + arg + ": '" + *text + "' is not a number in range";
      out = *parsed;
      return std::nullopt;
    };
    // A flag can only switch its option on; there is no form that sets it back to false.
    auto flag = [&](bool& out) -> std::optional<std::string> {
      if (reader.hasInlineValue()) return "option " + arg + " takes no value";
      out = true;
      return std::nullopt;
    };

    std::optional<std::string> error;
    if (arg == "--help" || arg == "-h") {
      error = flag(options.help);
    } else if (arg == "--quiet") {
      error = flag(options.quiet);
    } else if (arg == "--port") {
      error = integer(options.port, 1, 65535);
    } else if (arg == "--width") {
      error = integer(options.idealWidth, 1, 16384);
    } else if (arg == "--height") {
      error = integer(options.idealHeight, 1, 16384);
    } else if (arg == "--hz") {
      // The lower bound keeps the refresh period finite, since DisplayLoop::run divides 1e9 by
      // this: 1 Hz gives 1000000000 ns, 1000 Hz gives 1000000 ns.
      error = real(options.hz, 1.0, 1000.0);
    } else if (arg == "--stats-interval") {
      error = real(options.statsIntervalS, 0.0, 86400.0);
    } else if (arg == "--snapshot") {
      auto text = reader.value();
      // An empty path is refused because an empty snapshotPath means "no snapshot", so the option
      // would be silently ignored.
      if (!text || text->empty()) error = "option --snapshot needs a path";
      else options.snapshotPath = *text;
    } else if (arg == "--trace") {
      auto text = reader.value();
      if (!text || text->empty()) error = "option --trace needs a path";
      else options.tracePath = *text;
    } else if (arg == "--snapshot-every") {
      // Zero stands for "off" in the struct and cannot be given here; leaving the option out is
      // the way to get it.
      error = integer(options.snapshotEvery, 1, 1 << 30);
    } else if (arg == "--delay-ms") {
      error = integer(options.delayMs, 0, 600000);
    } else if (arg == "--drop-every") {
      error = integer(options.dropEvery, 1, 1 << 30);
    } else if (arg == "--garbage-every") {
      error = integer(options.garbageEvery, 1, 1 << 30);
    } else if (arg == "--forget-after-ms") {
      error = integer(options.forgetAfterMs, 1, 86400000);
    } else {
      error = "unknown argument '" + reader.given() + "'";
    }
    // The first error wins. Options applied by earlier arguments stay changed, so `options` is
    // partly updated when a text is returned.
    if (error) return error;
  }
  // Checked after the loop so that the order of the two options does not matter: "--snapshot-every
  // 10 --snapshot a.png" passes.
  if (options.snapshotEvery > 0 && options.snapshotPath.empty()) return std::string("--snapshot-every needs --snapshot PATH");
  return std::nullopt;
}

// The defaults in this text are typed by hand and repeat those of CompositorOptions; a change to
// one needs the same change in the other.
std::string UsageText() {
  return "Usage: quor-compositor [options]\n"
         "The compositor service stand-in: registers client processes and their layers,\n"
         "makes each layer's shared-memory region, composes the layers' eye images into a\n"
         "side-by-side display image (left eye | right eye) at the display rate and sets\n"
         "each client's frame signal.\n"
         "\n"
         "  --port N             request/reply port (default: COMPOSITOR_CLIENT_PORT from the\n"
         "                       configuration file, else 8307)\n"
         "  --width N            ideal eye-image width written into new regions (1440)\n"
         "  --height N           ideal eye-image height (1600)\n"
         "  --hz R               display refresh rate (90)\n"
         "  --stats-interval S   print statistics every S seconds (0: only at exit)\n"
         "  --snapshot PATH      write the display image as PNG at exit\n"
         "  --snapshot-every N   ... and every N refreshes\n"
         "  --trace PATH         write the refreshes and compositions as a trace-event\n"
         "                       JSON timeline (the clock of the module's trace hooks)\n"
         "  --quiet              no line per request\n"
         "Fault injection:\n"
         "  --delay-ms N         answer every request N ms late\n"
         "  --drop-every N       leave every Nth request unanswered\n"
         "  --garbage-every N    answer every Nth request with bytes that do not parse\n"
         "  --forget-after-ms N  forget a process silent for N ms (3000); its next\n"
         "                       heartbeat gets CLIENT_NOT_CURRENT\n"
         "  --help               this text\n"
         "SIGINT or SIGTERM end it cleanly; the statistics are printed at exit.\n";
}

}  // namespace QuorCompositor
