// The heartbeat data of every heartbeat thread that has not ended yet.
//
// The thread is detached and outlives its client by up to one heartbeat
// period, holding the last reference to the data; a process that exits in
// that time leaves the data alive, referenced only from a thread that is
// still ending. That is no leak, but a leak check at exit that does not see
// into that thread's stack takes it for one. Listed here, the data stays
// reachable from a global root until the thread has let go of it.
#pragma once

#include <cstddef>
#include <memory>

namespace Quor {

struct HeartbeatSharedData;

class RunningHeartbeats {
 public:
  // Lists the data of a thread about to start; throws when out of memory.
  static void add(const HeartbeatSharedData* data);
  // For a thread that could not be started.
  static void remove(const HeartbeatSharedData* data) noexcept;
  // The thread's last act: drops its reference and its listing under one
  // lock, so that the data is never alive without being listed.
  static void release(std::shared_ptr<HeartbeatSharedData>& data) noexcept;
  // How many threads are listed (for tests).
  static size_t count() noexcept;
};

}  // namespace Quor
