// What the targets that drive the module's clients need around them, made
// once a process: a C: drive of its own (QUOR_DRIVE_C, made inside the given
// one), a configuration file that sends the two clients to peers inside the
// target, keeps the runtime from being started, and sends log records
// nowhere that anyone listens (a test's own log port, when the file had one,
// is kept).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace QuorServices {
class RequestServer;
}

namespace QuorFuzz {

struct FuzzPorts {
  int compositor = 0;
  int runtime = 0;
};

// Sets the environment up on the first call; the same ports afterwards.
const FuzzPorts& PrepareFuzzEnvironment();

// A runtime peer on its own thread: the real request socket of the runtime
// stand-in, with the answers the target gives.
class RuntimePeer {
 public:
  using Answer = std::function<std::string(const std::string& request)>;
  RuntimePeer(int port, Answer answer);
  ~RuntimePeer();
  RuntimePeer(const RuntimePeer&) = delete;
  RuntimePeer& operator=(const RuntimePeer&) = delete;

 private:
  std::unique_ptr<QuorServices::RequestServer> server_;
  std::atomic<bool> stop_{false};
  Answer answer_;
  std::thread thread_;
};

}  // namespace QuorFuzz
