// quor-runtime: plays the headset runtime service (see docs/runtime.md).
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "services/common/StopSignals.h"
#include "services/runtime/RuntimeMain.h"
#include "services/runtime/RuntimeOptions.h"
#include "services/runtime/ServiceInstall.h"

int main(int argc, char** argv) {
  using namespace QuorRuntime;
  RuntimeOptions options;
  try {
    options = ParseRuntimeOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& error) {
    std::cerr << "quor-runtime: " << error.what() << std::endl;
    return 2;
  }
  if (options.help) {
    std::cout << RuntimeUsage();
    return 0;
  }
  try {
    if (!options.install.empty()) {
      InstallService(options.install, options.serviceArguments);
      std::cerr << "quor-runtime: installed the service " << options.install << std::endl;
      return 0;
    }
    if (!options.uninstall.empty()) {
      UninstallService(options.uninstall);
      std::cerr << "quor-runtime: removed the service " << options.uninstall << std::endl;
      return 0;
    }
  } catch (const std::exception& error) {
    std::cerr << "quor-runtime: " << error.what() << std::endl;
    return 1;
  }
  std::atomic<bool>& stop = QuorServices::InstallStopSignals();
  return options.service ? RunAsService(options, stop) : RunRuntime(options, stop);
}
