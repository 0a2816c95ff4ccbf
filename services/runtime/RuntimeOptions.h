// The command line of quor-runtime.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/platform/Optional.h"

namespace QuorRuntime {

struct RuntimeOptions {
  Quor::Optional<int> port;  // unset: RUNTIME_IPC_PORT of the configuration file
  int delayMs = 0;           // every reply is held back this long
  int dropEvery = 0;         // every Nth request gets no reply (0: never)
  int garbageEvery = 0;      // every Nth reply is bytes that do not parse (0: never)
  Quor::Optional<int32_t> errorCode;  // every reply fails with this errorCode
  bool stillHead = false;    // the head rests at the origin, looking ahead
  bool help = false;
  bool service = false;      // Windows: run under the service control manager
  std::string install;       // install the service of this name and exit
  std::string uninstall;     // remove the service of this name and exit
  std::vector<std::string> serviceArguments;  // what an installed service is run with
};

// Throws std::invalid_argument with a readable message for a bad command line.
RuntimeOptions ParseRuntimeOptions(const std::vector<std::string>& args);

const char* RuntimeUsage();

}  // namespace QuorRuntime
