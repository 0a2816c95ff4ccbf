// A real compositor client (QuorCompositorClient::make, with its own real
// headset client) talking to a scripted compositor peer inside the fuzz
// target over the module's own sockets; the peer makes real layer regions.
// One per process, remade when it holds too many layers.
//
// The peer changes the replies to the next requests as the input says (raw
// bytes, or its well-formed reply with input-chosen fields); after those it
// answers as a well-behaved compositor.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "compositor/QuorCompositorClient.h"
#include "fuzz/FuzzInput.h"
#include "tests/support/HostDevice.h"
#include "tests/support/ScriptedCompositor.h"

namespace QuorFuzz {

class CompositorHarness {
 public:
  static CompositorHarness& instance();

  Quor::QuorCompositorClient& client() { return *client_; }
  QuorTest::ScriptedCompositor& peer() { return *peer_; }

  // Reads the changes for the next `count` replies from the input.
  void queueChanges(FuzzInput& input, int count);
  // Drops what is left of them.
  void clearChanges();

  // A layer made against unchanged replies by a fresh client, its id and
  // its region; waits (up to a few seconds) for the connection first.
  struct Layer {
    int32_t id = 0;
    Quor::LayerRegion* region = nullptr;
    void* frameSync = nullptr;  // the client's frame signal, opened as the compositor opens it
  };
  Layer makeLayer();
  // Remakes the client once it holds more than a few layers, which every
  // connection re-announces.
  void noteLayerMade();

  // A frame of host textures for `layerId`, as the plug-in hands it over.
  Quor::LayerSubmitInfo frame(int32_t layerId);

 private:
  CompositorHarness();
  struct Change {
    enum Kind { Keep, Raw, Edit } kind = Keep;
    std::string raw;
    uint16_t fields = 0;
    bool successful = false;
    int detail = 0;
    int messageType = 0;
    std::string text;
    std::string memory;
    size_t adapterLength = 64;
  };
  void start();
  void restart();
  QuorTest::ScriptedCompositor::Action apply(Quor::CompositorServiceReply& reply);

  std::mutex mutex_;
  std::deque<Change> changes_;
  std::unique_ptr<QuorTest::ScriptedCompositor> peer_;
  std::unique_ptr<Quor::QuorCompositorClient> client_;
  int port_ = 0;
  int layers_ = 0;
  QuorTest::HostDevice host_;
  Quor_DX11Texture* left_ = nullptr;
  Quor_DX11Texture* right_ = nullptr;
};

}  // namespace QuorFuzz
