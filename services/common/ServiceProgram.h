// The frame around a stand-in program: its diagnostics on stderr behind its
// name, its output on stdout, and the usual course of its main(): the
// configuration file, then the command line, then --help or the program
// itself until SIGINT or SIGTERM.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QuorServices {

class ServiceProgram {
 public:
  struct Steps {
    // Applies the configuration file's text; a value it cannot use becomes
    // a warning, which is said. Empty: the program reads no configuration.
    std::function<void(std::string_view text, std::vector<std::string>& warnings)> applyConfig;
    // Applies the arguments (without the program name): an error text for a
    // bad command line.
    std::function<std::optional<std::string>(const std::vector<std::string>& args)> applyArguments;
    // Whether the command line asked for the usage text, and the text.
    std::function<bool()> helpAsked;
    std::function<std::string()> usage;
    // The program itself, until `stop` turns true: its exit status.
    std::function<int(const std::atomic<bool>& stop)> run;
  };

  explicit ServiceProgram(std::string name) : name_(std::move(name)) {}
  ServiceProgram(const ServiceProgram&) = delete;
  ServiceProgram& operator=(const ServiceProgram&) = delete;

  const std::string& name() const noexcept { return name_; }

  // "<name>: text" on stderr. Both may be called from any thread; their
  // lines never interleave.
  void say(const std::string& text) const;
  // One line of the program's output on stdout, flushed at once so that a
  // reader behind a pipe sees it.
  void report(const std::string& text) const;

  // Exit status 2 for a bad command line (said with a hint at --help), 0
  // after the usage text, else what `run` returns; an exception that escapes
  // a step is said as "fatal: ..." and gives 1.
  int main(int argc, char** argv, const Steps& steps) const;

  // The same for a program whose options are one struct with a `help` flag,
  // read by free functions of these shapes.
  template <class Options>
  struct OptionSteps {
    void (*applyConfig)(std::string_view text, Options& options, std::vector<std::string>& warnings);
    std::optional<std::string> (*applyArguments)(const std::vector<std::string>& args, Options& options);
    std::string (*usage)();
    int (*run)(const Options& options, const std::atomic<bool>& stop);
  };
  template <class Options>
  int main(int argc, char** argv, const OptionSteps<Options>& steps) const {
    Options options;
    return main(argc, argv,
                Steps{[&](std::string_view text, std::vector<std::string>& warnings) {
                        steps.applyConfig(text, options, warnings);
                      },
                      [&](const std::vector<std::string>& args) { return steps.applyArguments(args, options); },
                      [&] { return options.help; }, steps.usage,
                      [&](const std::atomic<bool>& stop) { return steps.run(options, stop); }});
  }

 private:
  std::string name_;
  mutable std::mutex outputMutex_;
};

}  // namespace QuorServices
