/*
 * Turns the arguments, left to right, into one HostOptions that starts from the defaults. The
 * first bad argument ends the parse with a message in error and no options, so a caller never gets
 * a half-read set. One table of action names serves both directions: --at looks up the action for
 * a name, and ActionName the name for an action.
 */
#include "tools/host/HostOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/host/PluginLibrary.h"
#include "tools/host/UnityHost.h"

namespace QuorHost {

namespace {

struct ActionEntry {
  const char* name;
  HostAction action;
};
constexpr ActionEntry kActions[] = {
    {"shutdown", HostAction::Shutdown},       {"before-reset", HostAction::BeforeReset},
    {"after-reset", HostAction::AfterReset},  {"initialize", HostAction::Initialize},
    {"reset-state", HostAction::ResetState},  {"destroy-resources", HostAction::DestroyResources},
};

bool ParseUnsigned(const std::string& text, uint64_t& out) {
  // strtoull accepts a sign itself and would turn "-1" into 18446744073709551615, so a leading
  // sign is refused first. An empty text would otherwise pass as 0.
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  // errno, cleared above, is set when the number exceeds 64 bits. For "12x" end stops at the x, so
  // trailing characters are refused as well.
  if (errno != 0 || *end != '\0') return false;
  out = value;
  return true;
}

}  // namespace

const char* HostUsage() {
  return "usage: quor-host [options]\n"
         "  Stands in for the host engine: loads the plug-in, presents the engine's\n"
         "  plug-in interfaces, renders a test scene for each eye on its render\n"
         "  thread and drives the exports frame by frame.\n"
         "  --plugin PATH          the plug-in library (default: ../lib/libQuorUnityFuncs.so\n"
         "                         beside this program)\n"
         "  --renderer NAME        d3d11 (default), null or opengl\n"
         "  --layers LIST          comma-separated layers: base, overlay (default: base)\n"
         "  --frames N             stop after N frames\n"
         "  --submitted-frames N   stop after N frames were submitted (a frame rendered\n"
         "                         without a pose is not)\n"
         "  --seconds S            stop after S seconds (without either: until SIGINT/SIGTERM)\n"
         "  --at FRAME:ACTION      before frame FRAME, on the script thread: send a device\n"
         "                         event (shutdown, before-reset, after-reset, initialize)\n"
         "                         or call resetState or destroyResources (reset-state,\n"
         "                         destroy-resources); may be repeated\n"
         "  --report-every N       every N frames a line with the render pose and one with\n"
         "                         the longest time in each export and callback since the\n"
         "                         last such line\n"
         "  --probe                call every export once, print the answers and stop\n"
         "  --quiet                no line when readiness or layers change\n"
         "  --no-unload            end without UnityPluginUnload: the plug-in is torn\n"
         "                         down at process exit\n"
         "  --help                 this text\n";
}

const char* ActionName(HostAction action) {
  for (const auto& entry : kActions) {
    if (entry.action == action) return entry.name;
  }
  return "?";
}

std::optional<HostOptions> ParseHostOptions(const std::vector<std::string>& args, std::string& error, bool& help) {
  HostOptions options;
  options.pluginPath = PluginLibrary::DefaultPath();
  help = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Steps i onto the option's value, so the loop's own ++i then moves on to the next option. arg
    // still refers to the option's name, which the messages use.
    auto value = [&]() -> const std::string* {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return nullptr;
      }
      return &args[++i];
    };
    if (arg == "-h" || arg == "--help") {
      help = true;
      // Returns at once, so arguments after --help are not checked, while a bad one before it has
      // already ended the parse.
      return options;
    } else if (arg == "--probe") {
      options.probe = true;
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--no-unload") {
      options.unload = false;
    } else if (arg == "--plugin") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      options.pluginPath = *v;
    } else if (arg == "--renderer") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      bool ok = false;
      options.renderer = ParseRenderer(v->c_str(), &ok);
      if (!ok) {
        error = "unknown renderer '" + *v + "' (d3d11, null or opengl)";
        return std::nullopt;
      }
    } else if (arg == "--layers") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      // The list replaces the default base layer instead of adding to it, and a second --layers
      // replaces the first.
      options.layers.clear();
      size_t start = 0;
      // With <= a trailing comma is an error: in "base," the comma is at 4, start becomes 5, which
      // equals the size, and the empty name is refused. An empty value fails the same way. For
      // "base,overlay" the second round finds no comma and ends the loop.
      while (start <= v->size()) {
        size_t comma = v->find(',', start);
        std::string name = v->substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (name == "base") {
          options.layers.push_back(0);
        } else if (name == "overlay") {
          options.layers.push_back(65536);
        } else {
          error = "unknown layer '" + name + "' (base or overlay)";
          return std::nullopt;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else if (arg == "--frames" || arg == "--submitted-frames") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      uint64_t n = 0;
      // Zero is refused because the script thread compares its count with the limit before each
      // frame, so a limit of 0 would end the run before its first frame.
      if (!ParseUnsigned(*v, n) || n == 0) {
        error = arg + " needs a whole number above 0, not '" + *v + "'";
        return std::nullopt;
      }
      (arg == "--frames" ? options.frames : options.submittedFrames) = n;
    } else if (arg == "--seconds") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      char* end = nullptr;
      double s = std::strtod(v->c_str(), &end);
      // Written as !(s > 0) so that NaN, for which each comparison is false, is refused too. The
      // upper bound refuses infinity and anything above a million seconds, about 11.5 days.
      if (v->empty() || *end != '\0' || !(s > 0) || s > 1e6) {
        error = "--seconds needs a number above 0, not '" + *v + "'";
        return std::nullopt;
      }
      options.seconds = s;
    } else if (arg == "--report-every") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      // Parsed straight into options, which is dropped on failure. Zero is kept for the default,
      // which means no reports.
      if (!ParseUnsigned(*v, options.reportEvery) || options.reportEvery == 0) {
        error = "--report-every needs a whole number above 0, not '" + *v + "'";
        return std::nullopt;
      }
    } else if (arg == "--at") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      size_t colon = v->find(':');
      uint64_t frame = 0;
      const ActionEntry* found = nullptr;
      // For "120:reset-state" the colon is at 3, frame becomes 120 and the name is compared from 4
      // to the end, so it must match in full. A missing colon, a bad number and an unknown name
      // all leave found null and share one message.
      if (colon != std::string::npos && ParseUnsigned(v->substr(0, colon), frame)) {
        for (const auto& entry : kActions) {
          if (v->compare(colon + 1, std::string::npos, entry.name) == 0) found = &entry;
        }
      }
      if (!found) {
        error = "--at needs FRAME:ACTION with ACTION one of shutdown, before-reset, after-reset, initialize, "
                "reset-state, destroy-resources; not '" + *v + "'";
        return std::nullopt;
      }
      // Kept in command-line order, which is also the order in which actions for the same frame
      // are carried out. Frame 0 is allowed and acts before the first frame.
      options.actions.push_back({frame, found->action});
    } else {
      error = "unknown argument '" + arg + "'";
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace QuorHost
