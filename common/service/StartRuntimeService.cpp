#include "common/service/StartRuntimeService.h"

#include "common/errors/CurrentExceptionText.h"
#include "common/logging/LogStream.h"
#include "common/service/Service.h"

namespace Quor {

void StartRuntimeService(const std::string& name) noexcept {
  try {
    Service::create(name, false).start();
  } catch (...) {
    try {
      LogStream(LogLevel::Error, "Unable to launch service ") << name << ": " << CurrentExceptionText();
    } catch (...) {
      // Out of memory while logging: nothing more can be said.
    }
  }
}

}  // namespace Quor
