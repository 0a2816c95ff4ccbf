// A scripted runtime service for tests where the exact replies matter: a
// REP socket on a free port whose answers a test function decides, and
// named regions the test fills itself.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/errors/Enums.h"
#include "src/RuntimeCommon/QuorRPC.pb.h"

namespace QuorHeadsetTest {

// A named file mapping of the size of `type`'s record, created here.
class TestRegion {
 public:
  explicit TestRegion(Quor::DataType type, size_t size = 0);
  ~TestRegion();
  TestRegion(const TestRegion&) = delete;
  TestRegion& operator=(const TestRegion&) = delete;

  const std::string& name() const noexcept { return name_; }
  std::byte* data() const noexcept { return view_; }
  size_t size() const noexcept { return size_; }
  template <class T>
  void write(const T& record) {
    std::memcpy(view_, &record, sizeof record);
  }

 private:
  std::string name_;
  size_t size_;
  HANDLE mapping_ = nullptr;
  std::byte* view_ = nullptr;
};

class ScriptedRuntime {
 public:
  using Script = std::function<void(const Quor::ServiceCommand&, Quor::ServerResponse&)>;

  // Binds a free port; answers every command with success (and REQUESTDATA
  // with the address given by setAddress) until a script is set.
  ScriptedRuntime();
  ~ScriptedRuntime();
  ScriptedRuntime(const ScriptedRuntime&) = delete;
  ScriptedRuntime& operator=(const ScriptedRuntime&) = delete;

  int port() const noexcept { return port_; }
  // Waits until a client's connection has completed its handshake, at most
  // `limit`. The client's command time-out covers one exchange, and the
  // first exchange would otherwise also build the connection: on a loaded
  // machine (or under Wine) that alone can take longer.
  bool waitForConnection(std::chrono::milliseconds limit);
  // How many connections completed their handshake so far. The client's
  // requester reconnects after every reply that came too late, so a change
  // means that the client lost an exchange (on a loaded machine, under Wine
  // above all, one can pass the command time-out of 100 ms).
  int connections();
  // Waits until `count` connections have completed their handshake, at most
  // `limit`.
  bool waitForConnections(int count, std::chrono::milliseconds limit);
  // Runs before the default answer; it may change the reply in any way.
  void setScript(Script script);
  void setAddress(Quor::DataType type, const std::string& name);

  // What arrived so far.
  std::vector<Quor::ServiceCommand> commands();
  int count(Quor::ServiceCommand::Operation op);
  void clear();

 private:
  void serve();
  void countEvents();

  int port_ = 0;
  void* context_ = nullptr;
  void* socket_ = nullptr;
  void* monitor_ = nullptr;  // the REP socket's handshake events
  std::atomic<bool> running_{true};
  std::condition_variable connected_;
  int handshakes_ = 0;
  std::mutex mutex_;
  Script script_;
  std::map<Quor::DataType, std::string> addresses_;
  std::vector<Quor::ServiceCommand> received_;
  std::thread thread_;
};

}  // namespace QuorHeadsetTest
