// The process-wide log sink behind SendLog: the push socket to the log
// collector, the console, and the hand-off to the side log files.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/logging/LogStream.h"
#include "common/platform/Exclusive.h"
#include "ipc/ZmqSocket.h"

namespace Quor {

class Logger {
 public:
  // The one Logger, created on first use under the language's one-time
  // initialisation. A creation failure throws; the Logger then counts as not
  // created and the next call tries again.
  static Logger& instance();

  // Set, for good, when the Logger is torn down at process exit.
  static bool destroyed() noexcept;

  // The Logger that this thread is creating, or null. A message logged from
  // inside the creation (the configuration or the path lookup reporting a
  // problem) must not re-enter instance(), which would wait for itself; it
  // is handed to defer() instead.
  static Logger* creatingOnThisThread() noexcept;

  // Keeps a message logged during the creation; it is written right after
  // the greeting. Only for the creating thread.
  void defer(LogLevel level, const std::string& text);

  // Console (when switched on) and collector for Error, Warning and Debug;
  // the side file for Perf and Research. Throws on failure; never blocks.
  void write(LogLevel level, const std::string& text);

  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

 private:
  Logger();
  // Never destroyed: see tearDown().
  ~Logger() = default;

  // Runs at process exit in the place of the Logger's destructor: marks the
  // Logger destroyed and gives queued records 20 ms to leave. It frees
  // nothing, neither the socket nor the console lock nor the tag: another
  // thread that passed the destroyed() check just before may still be
  // inside write(), and the process is about to end anyway.
  static void tearDown() noexcept;

  void writeConsole(LogLevel level, const std::string& text);

  std::unique_ptr<Exclusive<ZmqPushSocket>> sender_;
  // Touched only by the creating thread, during the creation.
  std::vector<std::pair<LogLevel, std::string>> deferred_;
  std::mutex consoleLock_;
  std::string tag_;
  bool writeToConsole_ = false;
};

}  // namespace Quor
