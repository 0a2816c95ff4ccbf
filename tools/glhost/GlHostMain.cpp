// quor-gl-host: stands in for a host engine that renders with OpenGL and
// hands its eye textures to the module's compositor client directly.
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/glhost/GlHostRunner.h"

namespace {

std::atomic<bool> gStop{false};

void OnSignal(int) { gStop.store(true); }

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string error;
  bool help = false;
  auto options = QuorGlHost::ParseGlHostOptions(std::vector<std::string>(argv + 1, argv + argc), error, help);
  if (help) {
    std::fputs(QuorGlHost::GlHostUsage(), stdout);
    return 0;
  }
  if (!options) {
    std::fprintf(stderr, "quor-gl-host: %s\n%s", error.c_str(), QuorGlHost::GlHostUsage());
    return 2;
  }
  struct sigaction action{};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  try {
    return QuorGlHost::RunGlHost(*options, gStop);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quor-gl-host: %s\n", e.what());
    return 1;
  }
}
