#include "common/logging/Logger.h"

#include <zmq.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "common/Version.h"
#include "common/config/Config.h"
#include "common/logging/LogClock.h"
#include "common/logging/LogRecord.h"
#include "common/logging/SideLog.h"
#include "common/platform/Paths.h"

namespace Quor {

namespace {

// Constant-initialised and trivially destructible, so it stays readable
// through the whole of process exit.
std::atomic<bool> gLoggerDestroyed{false};

thread_local Logger* tCreatingLogger = nullptr;

constexpr int kSenderLingerMs = 500;
constexpr auto kTeardownGrace = std::chrono::milliseconds(20);

struct CreationScope {
  explicit CreationScope(Logger* logger) { tCreatingLogger = logger; }
  ~CreationScope() { tCreatingLogger = nullptr; }
};

}  // namespace

Logger& Logger::instance() {
  // The Logger lives until the process ends (reachable from here, so no
  // leak checker minds).
  static Logger* const logger = [] {
    Logger* created = new Logger();
    // Registered after the construction, so it runs where the destructor of
    // a static Logger would: after everything created later is destroyed.
    std::atexit(&Logger::tearDown);
    return created;
  }();
  return *logger;
}

void Logger::tearDown() noexcept {
  gLoggerDestroyed.store(true, std::memory_order_release);
  std::this_thread::sleep_for(kTeardownGrace);
}

bool Logger::destroyed() noexcept { return gLoggerDestroyed.load(std::memory_order_acquire); }

Logger* Logger::creatingOnThisThread() noexcept { return tCreatingLogger; }

void Logger::defer(LogLevel level, const std::string& text) { deferred_.emplace_back(level, text); }

Logger::Logger() {
  CreationScope scope(this);
  std::string host = GetConfigString(ConfigKeys::LOG_SEND_HOST, [] { return std::string("127.0.0.1"); });
  int port = GetConfigInt(ConfigKeys::LOG_SEND_PORT, [] { return 5395; });
  std::string endpoint = "tcp://" + host + ":" + std::to_string(port);
  sender_ = std::make_unique<Exclusive<ZmqPushSocket>>(endpoint, kSenderLingerMs);
  std::string exePath = ExePath(true);
  tag_ = LogRecord::Tag(exePath);
  // The first console decision is the greeting below, so this is where the
  // switch is read, once.
  writeToConsole_ = GetConfigBool(ConfigKeys::LOG_WRITE_TO_STDOUT, [] { return false; });
  std::string greeting = std::string("New log client ") + LibraryVersionText() + " " + exePath;
  // A greeting that cannot be sent must not undo the creation: the next
  // message would make another socket, and so on for every message.
  try {
    write(LogLevel::Debug, greeting);
  } catch (...) {
  }
  // By index and by copy: writing may itself defer another message.
  for (size_t i = 0; i < deferred_.size(); ++i) {
    auto [level, text] = deferred_[i];
    try {
      write(level, text);
    } catch (...) {
    }
  }
  deferred_.clear();
  deferred_.shrink_to_fit();
}

void Logger::write(LogLevel level, const std::string& text) {
  const uint64_t micros = LogClock::NowMicros();
  if (text.empty()) return;
  if (level == LogLevel::Perf) return SideLog::perf().append(text);
  if (level == LogLevel::Research) return SideLog::research().append(text);

  if (writeToConsole_) writeConsole(level, text);

  // The record goes straight into the message that the socket sends, so
  // its bytes are copied once, as a plain zmq_send of them would copy them.
  LogRecord record(level, tag_, micros, text);
  zmq_msg_t message;
  if (zmq_msg_init_size(&message, record.size()) != 0) return;
  record.writeTo(static_cast<char*>(zmq_msg_data(&message)));
  {
    auto sender = sender_->lock();
    // The socket's send time-out is 0, so this queues the record at once or
    // fails at once. A failure (the queue is full while no collector
    // listens, or any socket error) loses the record without an exception:
    // thrown on every message while the collector is away, it would cost
    // the caller several times the send itself.
    if (zmq_msg_send(&message, sender->handle(), 0) >= 0) return;
  }
  zmq_msg_close(&message);
}

void Logger::writeConsole(LogLevel level, const std::string& text) {
  std::lock_guard<std::mutex> lock(consoleLock_);
  std::ostream& out = (level == LogLevel::Error || level == LogLevel::Warning) ? std::cerr : std::cout;
  out << text << std::endl;
}

}  // namespace Quor
