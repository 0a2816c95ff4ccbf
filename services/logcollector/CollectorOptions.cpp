#include "services/logcollector/CollectorOptions.h"

#include <shlobj.h>

#include <cctype>
#include <charconv>
#include <filesystem>
#include <map>

namespace QuorCollector {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::optional<int> ParsePort(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > 65535) return std::nullopt;
  return value;
}

}  // namespace

// The module's own configuration file, found as the module finds it: in the
// ProgramData known folder of the machine.
std::string ConfigFilePath() {
  PWSTR folder = nullptr;
  std::string programData;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &folder)) && folder) {
    programData = std::filesystem::path(std::u16string(folder)).string();
  }
  CoTaskMemFree(folder);
  return programData + "/QUOR/QuorVR.config";
}

void ApplyConfig(std::string_view text, CollectorOptions& options, std::vector<std::string>& warnings) {
  std::map<std::string, std::string, std::less<>> values;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0 || equals + 1 == line.size()) continue;
    values.emplace(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
  }
  if (auto it = values.find("LOG_SEND_HOST"); it != values.end()) options.host = it->second;
  if (auto it = values.find("LOG_SEND_PORT"); it != values.end()) {
    if (auto port = ParsePort(it->second)) {
      options.port = *port;
    } else {
      warnings.push_back("ignoring LOG_SEND_PORT=" + it->second + " in the configuration file (not a port)");
    }
  }
}

std::optional<std::string> ApplyArguments(const std::vector<std::string>& args, CollectorOptions& options) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::optional<std::string> inlineValue;
    if (arg.rfind("--", 0) == 0) {
      if (size_t equals = arg.find('='); equals != std::string::npos) {
        inlineValue = arg.substr(equals + 1);
        arg.resize(equals);
      }
    }
    auto value = [&]() -> std::optional<std::string> {
      if (inlineValue) return inlineValue;
      if (i + 1 < args.size()) return args[++i];
      return std::nullopt;
    };
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--json") {
      if (inlineValue) return "option --json takes no value";
      options.json = true;
    } else if (arg == "--host") {
      auto host = value();
      if (!host || host->empty()) return "option --host needs a host name or address";
      options.host = *host;
    } else if (arg == "--port") {
      auto text = value();
      if (!text) return "option --port needs a port number";
      auto port = ParsePort(*text);
      if (!port) return "invalid port '" + *text + "' (expected 1 to 65535)";
      options.port = *port;
    } else {
      return "unknown argument '" + args[i] + "'";
    }
  }
  return std::nullopt;
}

std::string UsageText() {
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
