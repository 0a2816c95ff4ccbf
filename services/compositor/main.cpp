// quor-compositor: the compositor service stand-in.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "services/compositor/ClientRegistry.h"
#include "services/compositor/Composer.h"
#include "services/compositor/CompositorOptions.h"
#include "services/compositor/DisplayLoop.h"
#include "services/compositor/ReplyServer.h"
#include "services/compositor/RequestHandler.h"

namespace {

using namespace QuorCompositor;

std::atomic<bool> gStop{false};

void OnSignal(int) { gStop.store(true); }

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

std::mutex gSayMutex;
void Say(const std::string& text) {
  std::lock_guard lock(gSayMutex);
  std::cerr << "quor-compositor: " << text << std::endl;
}

// Statistics are the program's output: stdout, flushed per report.
void Report(const std::string& text) {
  std::lock_guard lock(gSayMutex);
  std::cout << text << std::endl;
}

bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  out = content.str();
  return true;
}

int Run(const CompositorOptions& options) {
  Composer composer(options.idealWidth, options.idealHeight);
  ClientRegistry registry;
  RequestHandler::Settings settings;
  settings.idealWidth = options.idealWidth;
  settings.idealHeight = options.idealHeight;
  settings.forgetAfterNs = static_cast<int64_t>(options.forgetAfterMs) * 1'000'000;
  settings.adapterLuid = composer.adapterLuid();
  auto quietSay = [&options](const std::string& text) {
    if (!options.quiet) Say(text);
  };
  RequestHandler handler(registry, settings, quietSay);
  ReplyServer server(options.port, handler, FaultSettings{options.delayMs, options.dropEvery, options.garbageEvery},
                     quietSay);
  DisplayLoop display(options, registry, composer, Say, Report);
  server.start();
  char rate[32];
  std::snprintf(rate, sizeof rate, "%g", options.hz);
  Say("listening on tcp://127.0.0.1:" + std::to_string(options.port) + ", pid " + std::to_string(getpid()) + ", " +
      std::to_string(options.idealWidth) + "x" + std::to_string(options.idealHeight) + " per eye at " + rate + " Hz");
  display.run(gStop);
  server.stop();
  if (!options.snapshotPath.empty()) display.writeSnapshot();
  Report(display.statistics());
  Say("stopped after " + std::to_string(server.requests()) + " requests");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    CompositorOptions options;
    std::vector<std::string> warnings;
    std::string config;
    if (ReadFile(ConfigFilePath(), config)) ApplyConfig(config, options, warnings);
    for (const auto& warning : warnings) Say(warning);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (auto error = ApplyArguments(args, options)) {
      Say(*error);
      std::cerr << "Try 'quor-compositor --help'." << std::endl;
      return 2;
    }
    if (options.help) {
      std::cout << UsageText();
      return 0;
    }
    InstallSignalHandlers();
    return Run(options);
  } catch (const std::exception& e) {
    Say(std::string("fatal: ") + e.what());
    return 1;
  }
}
