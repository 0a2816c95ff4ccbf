// The state the client shares with its heartbeat thread. The thread holds one
// reference and the client the other; `running` turns false (under `mutex`)
// when the client goes, and the thread then ends without touching it again.
// RunningHeartbeats lists it until the thread has let go of it.
#pragma once

#include <mutex>

namespace Quor {

class ClientHeadsetImpl;

struct HeartbeatSharedData {
  std::mutex mutex;
  ClientHeadsetImpl* client = nullptr;
  bool running = true;
};

}  // namespace Quor
