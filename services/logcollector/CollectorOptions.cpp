/*
 * Fills CollectorOptions from two sources that share one port check. The configuration text is
 * lenient, turning a bad port into a warning, while the command line is strict and stops at the
 * first bad argument. Each overwrites what is already in the options, so arguments win only when
 * they are applied after the configuration.
 */
#include "services/logcollector/CollectorOptions.h"

#include "services/common/ArgumentReader.h"
#include "services/common/ConfigText.h"
#include "services/common/NumberText.h"

namespace QuorCollector {

namespace {

// Port 0, which would let the system pick a port, is outside the range and gives nullopt.
std::optional<int> ParsePort(std::string_view text) {
  auto port = QuorServices::ParseWholeNumber(text, 1, 65535);
  if (!port) return std::nullopt;
  return static_cast<int>(*port);
}

}  // namespace

void ApplyConfig(std::string_view text, CollectorOptions& options, std::vector<std::string>& warnings) {
  const QuorServices::ConfigValues values = QuorServices::ParseConfigText(text);
  if (auto it = values.find("LOG_SEND_HOST"); it != values.end()) options.host = it->second;
  if (auto it = values.find("LOG_SEND_PORT"); it != values.end()) {
    if (auto port = ParsePort(it->second)) {
      options.port = *port;
    } else {
      // options.port keeps the value it had before, which is the default if nothing else has set
      // it.
      warnings.push_back("ignoring LOG_SEND_PORT=" + it->second + " in the configuration file (not a port)");
    }
  }
}

// Changes are made as the arguments are read and are not undone on an error: "--port 6000 --bogus"
// returns an error with the port already 6000. When an option is given twice, the last one counts.
std::optional<std::string> ApplyArguments(const std::vector<std::string>& args, CollectorOptions& options) {
  QuorServices::ArgumentReader reader(args);
  while (reader.next()) {
    const std::string& arg = reader.name();
    if (arg == "--help" || arg == "-h") {
      // Reading goes on after --help, so a bad argument behind it is still an error.
      options.help = true;
    } else if (arg == "--json") {
      if (reader.hasInlineValue()) return "option --json takes no value";
      options.json = true;
    } else if (arg == "--host") {
      auto host = reader.value();
      if (!host || host->empty()) return "option --host needs a host name or address";
      options.host = *host;
    } else if (arg == "--port") {
      auto text = reader.value();
      if (!text) return "option --port needs a port number";
      auto port = ParsePort(*text);
      if (!port) return "invalid port '" + *text + "' (expected 1 to 65535)";
      options.port = *port;
    } else {
      return "unknown argument '" + reader.given() + "'";
    }
  }
  return std::nullopt;
}

std::string UsageText() {
  // The default host and port are written out here and also set in CollectorOptions; change them
  // together.
  return "usage: quor-log-collector [--host HOST] [--port PORT] [--json]\n"
         "\n"
         "Receives the log records of QuorUnityFuncs on a PULL socket bound on\n"
         "tcp://HOST:PORT and prints one line per record: time (UTC), level,\n"
         "executable and text. HOST and PORT default to LOG_SEND_HOST and\n"
         "LOG_SEND_PORT of the configuration file (127.0.0.1 and 5395 without\n"
         "one). Malformed records are reported and skipped. Stops on SIGINT or\n"
         "SIGTERM.\n"
         "\n"
         "  --host HOST  address to bind instead of LOG_SEND_HOST\n"
         "  --port PORT  port to bind instead of LOG_SEND_PORT\n"
         "  --json       one JSON object per line instead of text\n"
         "  --help       this text\n";
}

}  // namespace QuorCollector
