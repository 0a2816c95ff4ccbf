// A named auto-reset event shared with a service process to pace frames: one
// side signals once per frame, the other waits for it with a time-out.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace Quor {

enum class SyncWaitResult : int32_t { Signaled = 1, TimedOut = 3 };
std::string ToString(SyncWaitResult value);

class SyncSignal {
 public:
  // "INVALID", no handle: signal() and wait() throw "Invalid handle".
  SyncSignal() = default;
  SyncSignal(std::string name, HANDLE handle) noexcept;
  // Closes the handle; a failure is logged, never thrown.
  ~SyncSignal();

  SyncSignal(const SyncSignal&) = delete;
  SyncSignal& operator=(const SyncSignal&) = delete;
  // Takes the source's name and exchanges the handles; the source's name gets
  // "_MOVED" appended so that a moved-from signal stands out in log lines.
  SyncSignal(SyncSignal&& other) noexcept;
  SyncSignal& operator=(SyncSignal&& other) noexcept;

  // Sets the event (any thread). With SYNC_SIGNAL_IS_PULSE it is reset at
  // once, so only a waiter that is already blocked is released.
  void signal();

  // One thread at a time. A signal that arrived while nobody waited is
  // dropped with a warning: the wait is always for a fresh signal.
  SyncWaitResult wait(uint32_t milliseconds);

  bool isValid() const noexcept { return handle_ != nullptr; }
  // True only while wait() runs; read by threads that must release a waiter.
  bool isWaiting() const noexcept { return waiting_.load(std::memory_order_acquire); }
  const std::string& name() const noexcept { return name_; }

 private:
  std::string name_ = "INVALID";
  std::atomic<bool> waiting_{false};
  HANDLE handle_ = nullptr;
};

// Creates (or, when the name exists, joins) the auto-reset event
// "Global\" + name, accessible to everyone. An empty name becomes
// "QUOR-" + a random identifier.
SyncSignal CreateSyncSignal(const std::string& name);

// Opens the event by its full name, prefix included, as its creator named it.
SyncSignal OpenSyncSignal(const std::string& fullName);

}  // namespace Quor
