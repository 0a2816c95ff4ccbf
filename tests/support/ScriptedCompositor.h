// A compositor peer for the client's tests: a ROUTER socket (a REP socket to
// the client's REQ) on its own thread that answers like a well-behaved
// compositor, making real layer regions, unless the test's rule changes a
// reply, replaces it with raw bytes or drops it.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ipc/contracts/LayerRegion.h"
#include "src/RuntimeCommon/QuorRPCCompositor.pb.h"

namespace QuorTest {

class ScriptedCompositor {
 public:
  struct Action {
    enum Kind { Send, Drop, Raw } kind = Send;
    std::string raw;
  };
  // Sees each request with the reply built for it; may change the reply.
  using Rule = std::function<Action(const Quor::CompositorClientRequest&, Quor::CompositorServiceReply&)>;

  explicit ScriptedCompositor(int port);
  ~ScriptedCompositor();
  ScriptedCompositor(const ScriptedCompositor&) = delete;
  ScriptedCompositor& operator=(const ScriptedCompositor&) = delete;

  int port() const { return port_; }
  void setRule(Rule rule);
  void setIdealSize(int32_t width, int32_t height);
  void setAdapter(uint32_t lowPart, int32_t highPart);

  // Every request received so far, in order.
  std::vector<Quor::CompositorClientRequest> requests();
  int count(Quor::MessageType type, bool withGuid);
  // Waits until `count(type, withGuid)` reaches n; false after the time-out.
  bool waitFor(Quor::MessageType type, bool withGuid, int n, int timeoutMs = 5000);
  // The region made for a layer GUID; null when none was made.
  Quor::LayerRegion* region(const std::string& guid);

 private:
  struct Region {
    HANDLE mapping = nullptr;
    Quor::LayerRegion* view = nullptr;
  };
  void run();
  std::string answer(const std::string& bytes, Action& action);

  int port_;
  void* socket_ = nullptr;
  std::atomic<bool> running_{true};
  std::mutex mutex_;
  Rule rule_;
  int32_t idealWidth_ = 64;
  int32_t idealHeight_ = 48;
  uint32_t adapterLow_ = 0x51570001u;
  int32_t adapterHigh_ = 0;
  std::vector<Quor::CompositorClientRequest> requests_;
  std::map<std::string, Region> regions_;
  std::thread thread_;
};

}  // namespace QuorTest
