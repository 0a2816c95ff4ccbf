#include "services/runtime/RuntimeMain.h"

#include <windows.h>

#include <iostream>
#include <stdexcept>
#include <string>

#include "common/config/Config.h"
#include "common/platform/RandomUuid.h"
#include "services/runtime/HeadsetSimulation.h"
#include "services/runtime/RuntimeRegions.h"
#include "services/runtime/RuntimeServer.h"
#include "services/runtime/RuntimeService.h"

namespace QuorRuntime {

int RunRuntime(const RuntimeOptions& options, const std::atomic<bool>& stop, void (*ready)()) {
  try {
    const int port = options.port ? *options.port
                                  : Quor::GetConfigInt(Quor::ConfigKeys::RUNTIME_IPC_PORT, [] { return 5394; });
    // Names unique to this instance, so that runtimes started side by side
    // (tests, a restart while an old client still maps the old regions)
    // never meet.
    const std::string prefix =
        "QuorRuntime-" + std::to_string(GetCurrentProcessId()) + "-" + Quor::RandomUuidString().substr(0, 8);
    RuntimeRegions regions(prefix);
    HeadsetSimulation simulation(regions, prefix + "_EyeFrame", options.stillHead);
    RuntimeService service(regions, simulation);
    RuntimeServer server(service, options, port);
    simulation.start();
    std::cerr << "quor-runtime: listening on tcp://127.0.0.1:" << port << ", regions " << prefix << "_*" << std::endl;
    if (ready) ready();
    server.run(stop);
    simulation.stop();
    std::cerr << "quor-runtime: stopped after " << server.requests() << " requests" << std::endl;
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "quor-runtime: " << error.what() << std::endl;
    return 1;
  }
}

}  // namespace QuorRuntime
