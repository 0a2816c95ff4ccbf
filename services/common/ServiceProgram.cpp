#include "services/common/ServiceProgram.h"

#include <exception>
#include <iostream>

#include "services/common/ConfigText.h"
#include "services/common/StopSignals.h"

namespace QuorServices {

void ServiceProgram::say(const std::string& text) const {
  std::lock_guard lock(outputMutex_);
  std::cerr << name_ << ": " << text << std::endl;
}

void ServiceProgram::report(const std::string& text) const {
  std::lock_guard lock(outputMutex_);
  std::cout << text << std::endl;
}

int ServiceProgram::main(int argc, char** argv, const Steps& steps) const {
  try {
    if (steps.applyConfig) {
      std::vector<std::string> warnings;
      if (auto text = ReadTextFile(ConfigFilePath())) steps.applyConfig(*text, warnings);
      for (const auto& warning : warnings) say(warning);
    }
    if (auto error = steps.applyArguments(std::vector<std::string>(argv + 1, argv + argc))) {
      say(*error);
      std::lock_guard lock(outputMutex_);
      std::cerr << "Try '" << name_ << " --help'." << std::endl;
      return 2;
    }
    if (steps.helpAsked()) {
      std::lock_guard lock(outputMutex_);
      std::cout << steps.usage();
      return 0;
    }
    return steps.run(InstallStopSignals());
  } catch (const std::exception& e) {
    say(std::string("fatal: ") + e.what());
    return 1;
  }
}

}  // namespace QuorServices
