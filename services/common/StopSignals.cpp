#include "services/common/StopSignals.h"

#ifdef _WIN32
#include <csignal>
#else
#include <signal.h>
#endif

namespace QuorServices {

namespace {

std::atomic<bool> gStop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void OnStopSignal(int) { gStop.store(true); }

#ifdef _WIN32
// Windows raises SIGINT for Ctrl+C through the C runtime, which puts the
// default back before it calls the handler: a second Ctrl+C ends a program
// that is slow to stop. SIGTERM never comes from outside; a service's stop
// comes through its manager.
void InstallHandlers() {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
}
#else
void InstallHandlers() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait in progress returns with EINTR, so the loop sees
  // the flag at once instead of at the end of its time-out.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}
#endif

}  // namespace

std::atomic<bool>& InstallStopSignals() {
  InstallHandlers();
  return gStop;
}

}  // namespace QuorServices
