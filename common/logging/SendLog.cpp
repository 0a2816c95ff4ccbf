// SendLog: the entry point behind every LogStream of the module.
#include <iostream>

#include "common/logging/LogStream.h"
#include "common/logging/Logger.h"

namespace Quor {

namespace {
void WriteNotSent(LogLevel level, const std::string& text) {
  std::cerr << "Not sending log: " << static_cast<uint64_t>(level) << " " << text << "\n";
}
}  // namespace

void SendLog(LogLevel level, const std::string& text) noexcept {
  try {
    if (text.empty()) return;
    // After teardown at exit the standard error stream is all there is.
    if (Logger::destroyed()) return WriteNotSent(level, text);
    if (Logger* creating = Logger::creatingOnThisThread()) return creating->defer(level, text);
    Logger::instance().write(level, text);
  } catch (...) {
    // Logging never throws into its caller: a failed send, a level out of
    // range or a failed creation of the Logger loses this one message.
  }
}

}  // namespace Quor
