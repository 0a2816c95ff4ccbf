// quor-host: stands in for the host engine. Loads the plug-in as the engine
// does, presents the plug-in interfaces, and runs a script thread and a
// render thread that drive the exports frame by frame.
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "tools/host/HostDevice.h"
#include "tools/host/HostOptions.h"
#include "tools/host/HostProbe.h"
#include "tools/host/HostRunner.h"
#include "tools/host/PluginLibrary.h"
#include "tools/host/ThreadsAtExit.h"
#include "tools/host/UnityHost.h"

namespace {

std::atomic<bool> gStop{false};

void OnSignal(int) { gStop.store(true); }

void CatchStopSignals() {
  struct sigaction action{};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string error;
  bool help = false;
  auto options = QuorHost::ParseHostOptions(std::vector<std::string>(argv + 1, argv + argc), error, help);
  if (help) {
    std::fputs(QuorHost::HostUsage(), stdout);
    return 0;
  }
  if (!options) {
    std::fprintf(stderr, "quor-host: %s\n%s", error.c_str(), QuorHost::HostUsage());
    return 2;
  }
  CatchStopSignals();
  // Before the plug-in is loaded, so the wait runs after its teardown at exit.
  QuorHost::SettleThreadsAtExit();
  try {
    QuorHost::PluginLibrary plugin(options->pluginPath);
    QuorHost::UnityHost host(options->renderer);
    std::printf("quor-host: loaded %s, renderer %s (%d)\n", options->pluginPath.c_str(),
                QuorHost::RendererName(options->renderer), static_cast<int>(options->renderer));
    if (options->probe) return QuorHost::Probe(plugin, host);

    std::unique_ptr<QuorHost::HostDevice> device;
    if (options->renderer == kUnityGfxRendererD3D11) {
      if (QuorHost::HostDeviceAvailable()) {
        device = std::make_unique<QuorHost::HostDevice>();
        host.setD3D11Device(device->device());
      } else {
        std::printf("quor-host: this build has no Direct3D 11 device: the eyes get no textures\n");
      }
    }
    QuorHost::HostStats stats;
    {
      QuorHost::HostRunner runner(*options, plugin.exports(), host, device.get());
      stats = runner.run(gStop);
    }
    std::fputs(stats.summary().c_str(), stdout);
    host.setD3D11Device(nullptr);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quor-host: %s\n", e.what());
    return 1;
  }
}
