#include "services/runtime/RuntimeOptions.h"

#include <stdexcept>

#include "services/common/ArgumentReader.h"
#include "services/common/NumberText.h"

namespace QuorRuntime {

namespace {

int64_t ParseInteger(const std::string& option, const std::string& text, int64_t low, int64_t high) {
  auto value = QuorServices::ParseWholeNumber(text, low, high);
  if (!value) {
    throw std::invalid_argument(option + " needs a whole number from " + std::to_string(low) + " to " +
                                std::to_string(high) + ", not \"" + text + "\"");
  }
  return *value;
}

}  // namespace

RuntimeOptions ParseRuntimeOptions(const std::vector<std::string>& args) {
  RuntimeOptions options;
  QuorServices::ArgumentReader reader(args);
  while (reader.next()) {
    const std::string& arg = reader.name();
    auto value = [&]() -> std::string {
      auto text = reader.value();
      if (!text) throw std::invalid_argument(arg + " needs a value");
      return *text;
    };
    auto flag = [&](bool& out) {
      if (reader.hasInlineValue()) throw std::invalid_argument(arg + " takes no value");
      out = true;
    };
    // Options that shape the service itself travel into an installed
    // service's command line.
    auto kept = [&](int64_t low, int64_t high) {
      const std::string v = value();
      const int64_t number = ParseInteger(arg, v, low, high);
      options.serviceArguments.push_back(arg);
      options.serviceArguments.push_back(v);
      return number;
    };
    if (arg == "--help" || arg == "-h") {
      flag(options.help);
    } else if (arg == "--port") {
      options.port = static_cast<int>(kept(1, 65535));
    } else if (arg == "--delay-ms") {
      options.delayMs = static_cast<int>(kept(0, 60000));
    } else if (arg == "--drop-every") {
      options.dropEvery = static_cast<int>(kept(0, 1000000000));
    } else if (arg == "--garbage-every") {
      options.garbageEvery = static_cast<int>(kept(0, 1000000000));
    } else if (arg == "--error-code") {
      options.errorCode = static_cast<int32_t>(kept(INT32_MIN, INT32_MAX));
    } else if (arg == "--still-head") {
      flag(options.stillHead);
      options.serviceArguments.push_back(arg);
    } else if (arg == "--service") {
      flag(options.service);
    } else if (arg == "--install") {
      options.install = value();
    } else if (arg == "--uninstall") {
      options.uninstall = value();
    } else {
      throw std::invalid_argument("unknown option \"" + reader.given() + "\" (see --help)");
    }
  }
  if (!options.install.empty() && !options.uninstall.empty()) {
    throw std::invalid_argument("--install and --uninstall exclude each other");
  }
  return options;
}

const char* RuntimeUsage() {
  return "Usage: quor-runtime [options]\n"
         "Plays the headset runtime service: answers the runtime protocol on\n"
         "tcp://127.0.0.1:PORT and publishes a simulated headset in named shared memory.\n"
         "\n"
         "  --port PORT          listen here (default: RUNTIME_IPC_PORT of the configuration\n"
         "                       file, 5394 when unset)\n"
         "  --delay-ms MS        hold every reply back MS milliseconds\n"
         "  --drop-every N       leave every Nth request unanswered\n"
         "  --garbage-every N    answer every Nth request with bytes that do not parse\n"
         "  --error-code CODE    answer every request with Error set and errorCode CODE\n"
         "  --still-head         the head does not move: it rests at the origin, looking\n"
         "                       straight ahead (the identity orientation)\n"
         "  --install NAME       install this program (with the options above) as the\n"
         "                       service NAME, e.g. QuorRuntime, and exit\n"
         "  --uninstall NAME     remove the service NAME and exit\n"
         "  --service            run under the service control manager (Windows)\n"
         "  --help               this text\n"
         "\n"
         "SIGINT or SIGTERM (a service stop) ends it cleanly.\n";
}

}  // namespace QuorRuntime
