// The compositor client against a scripted compositor peer: the exact
// replies the client must cope with, its requests, its log lines and its
// state after each.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "compositor/QuorCompositorClient.h"
#include "ipc/SyncSignal.h"
#include "tests/support/ScriptedCompositor.h"
#include "tests/support/TestHeadset.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace std::chrono_literals;
using Quor::CompositorClientRequest;
using Quor::CompositorLayerCreateInfo;
using Quor::CompositorServiceReply;
using Quor::LayerResult;
using Quor::QuorCompositorClient;
using QuorPublic::ErrorCode;
using QuorTest::ScriptedCompositor;
using Action = ScriptedCompositor::Action;

// Everything logged since the fixture started, collected on demand.
struct Logs {
  std::vector<QuorTest::CapturedLog> records;
  void collect() {
    for (auto& r : QuorTest::LogCapture::instance().collect()) records.push_back(std::move(r));
  }
  int count(const std::string& needle, char level = 0) {
    collect();
    int n = 0;
    for (const auto& r : records) n += r.text.find(needle) != std::string::npos && (level == 0 || r.level == level);
    return n;
  }
};

template <class Predicate>
bool Eventually(Predicate predicate, std::chrono::milliseconds timeout = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

bool IsLayerRequest(const CompositorClientRequest& r) { return r.messagetype() == Quor::NEW_CLIENT && r.has_clientguid(); }
bool IsProcessRequest(const CompositorClientRequest& r) { return r.messagetype() == Quor::NEW_CLIENT && !r.has_clientguid(); }

class CompositorClientTest : public testing::Test {
 protected:
  CompositorClientTest() : peer(QuorTest::FreePort()) {
    QuorTest::WriteConfig("COMPOSITOR_CLIENT_PORT=" + std::to_string(peer.port()) + "\n");
    QuorTest::LogCapture::instance().collect();
  }

  std::unique_ptr<QuorCompositorClient> connectedClient() {
    auto client = std::make_unique<QuorCompositorClient>(headset);
    EXPECT_TRUE(Eventually([&] { return client->isConnected(); }));
    return client;
  }

  LayerResult createLayer(QuorCompositorClient& client, ErrorCode expected = ErrorCode::None) {
    LayerResult result{};
    EXPECT_EQ(client.CreateLayer(CompositorLayerCreateInfo{}, &result), expected);
    return result;
  }

  std::vector<std::string> layerGuids() {
    std::vector<std::string> guids;
    for (const auto& r : peer.requests()) {
      if (IsLayerRequest(r)) guids.push_back(r.clientguid());
    }
    return guids;
  }

  std::shared_ptr<QuorTest::TestHeadset> headset = std::make_shared<QuorTest::TestHeadset>();
  ScriptedCompositor peer;
  Logs logs;
};

TEST_F(CompositorClientTest, ConnectsAndCreatesLayersWithIdsFromOne) {
  peer.setAdapter(0x1234u, -2);
  auto client = connectedClient();
  EXPECT_EQ(headset->initialisedWith(), 2);  // Orientation
  EXPECT_EQ(logs.count("Connection to service succeeded!", 'D'), 1);

  const auto first = peer.requests().front();
  ASSERT_TRUE(IsProcessRequest(first));
  EXPECT_EQ(first.processid(), static_cast<int64_t>(GetCurrentProcessId()));
  EXPECT_EQ(first.protocolversion(), 18);
  ASSERT_TRUE(Eventually([&] { return client->compositorAdapter().has_value(); }));
  EXPECT_EQ(client->compositorAdapter()->LowPart, 0x1234u);
  EXPECT_EQ(client->compositorAdapter()->HighPart, -2);

  CompositorLayerCreateInfo overlay{65536, false, true, false, true};
  LayerResult result{};
  ASSERT_EQ(client->CreateLayer(overlay, &result), ErrorCode::None);
  EXPECT_EQ(result.layerId, 1);
  EXPECT_EQ(result.idealWidth, 64);
  EXPECT_EQ(result.idealHeight, 48);

  const auto layer = peer.requests().back();
  ASSERT_TRUE(IsLayerRequest(layer));
  EXPECT_EQ(layer.clientguid().size(), 36u);
  EXPECT_EQ(layer.processid(), static_cast<int64_t>(GetCurrentProcessId()));
  EXPECT_EQ(layer.protocolversion(), 18);
  EXPECT_EQ(layer.clientinfo().protocolversion(), 18);
  EXPECT_EQ(layer.clientinfo().clienttype(), Quor::OVERLAY);
  ASSERT_TRUE(layer.clientinfo().has_clientapi());
  EXPECT_EQ(layer.clientinfo().clientapi(), Quor::DIRECTX);
  EXPECT_FALSE(layer.clientinfo().disabletimewarp());
  EXPECT_TRUE(layer.clientinfo().disableblending());
  EXPECT_FALSE(layer.clientinfo().disablefading());
  EXPECT_TRUE(layer.clientinfo().disabledistortion());
  EXPECT_EQ(logs.count("Creating a layer of type: 65536 with guid: " + layer.clientguid(), 'D'), 1);

  // The first layer names the frame signal.
  Quor::SyncSignal frameSync = Quor::OpenSyncSignal("Global\\" + layer.clientguid() + "_frameSync");
  EXPECT_TRUE(frameSync.isValid());

  // A refused creation uses no id; the last layer decides the texture size.
  peer.setRule([](const CompositorClientRequest& r, CompositorServiceReply& reply) {
    if (IsLayerRequest(r)) {
      reply.set_wassuccessful(false);
      reply.set_responsedetail(CompositorServiceReply::SERVICE_ALREADY_IN_USE);
    }
    return Action{};
  });
  createLayer(*client, ErrorCode::UnknownError);
  peer.setRule(nullptr);
  peer.setIdealSize(80, 60);
  EXPECT_EQ(createLayer(*client).layerId, 2);
  EXPECT_EQ(client->renderWidth(), 80);
  EXPECT_EQ(client->renderHeight(), 60);

  EXPECT_EQ(client->CreateLayer(CompositorLayerCreateInfo{}, nullptr), ErrorCode::API_NullOutPointersOnly);
}

TEST_F(CompositorClientTest, CreateLayerFailuresStoreNothing) {
  auto client = connectedClient();
  struct Case {
    const char* name;
    ScriptedCompositor::Rule rule;
    std::string logText;
  };
  auto layerReply = [](auto change) -> ScriptedCompositor::Rule {
    return [change](const CompositorClientRequest& r, CompositorServiceReply& reply) {
      if (IsLayerRequest(r)) return change(reply);
      return Action{};
    };
  };
  const std::vector<Case> cases = {
      {"known guid", layerReply([](CompositorServiceReply& reply) {
         reply.set_wassuccessful(false);
         reply.set_responsedetail(CompositorServiceReply::SERVICE_ALREADY_IN_USE);
         return Action{};
       }),
       "CreateLayer: Layer already exists within compositor, skipping."},
      {"refused", layerReply([](CompositorServiceReply& reply) {
         reply.set_wassuccessful(false);
         reply.set_responsedetail(CompositorServiceReply::INVALID_CLIENT_INFO);
         return Action{};
       }),
       "CreateLayer: Service refused connection"},
      {"no answer", layerReply([](CompositorServiceReply&) { return Action{Action::Drop, {}}; }),
       "CreateLayer: Service refused connection"},
      {"another guid", layerReply([](CompositorServiceReply& reply) {
         reply.set_responsestring("someone-else");
         return Action{};
       }),
       ": someone-else"},
      {"no region name", layerReply([](CompositorServiceReply& reply) {
         reply.clear_sharedmemaddr();
         return Action{};
       }),
       "CreateLayer: No mem location returned for client: "},
      {"missing region", layerReply([](CompositorServiceReply& reply) {
         reply.set_sharedmemaddr("Local\\QuorTestNoSuchRegion_" + std::to_string(GetCurrentProcessId()));
         return Action{};
       }),
       "CreateLayer: Unable to open shared mem at Local\\QuorTestNoSuchRegion_"},
      {"another type", layerReply([](CompositorServiceReply& reply) {
         reply.set_messagetype(Quor::HEARTBEAT);
         return Action{};
       }),
       "CreateLayer: sendRequest(0) failed: wrong reply type 1"},
      {"garbage", layerReply([](CompositorServiceReply&) { return Action{Action::Raw, "\xff\xff\xff\xff\x01"}; }),
       "CreateLayer: sendRequest(0) failed: Unable to send deserialize response"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = logs.count(c.logText, 'E');
    peer.setRule(c.rule);
    createLayer(*client, ErrorCode::UnknownError);
    EXPECT_EQ(logs.count(c.logText, 'E'), before + 1);
  }
  EXPECT_EQ(logs.count("Service did not reply with requested guid " + layerGuids()[3] + ": someone-else", 'E'), 1);

  // An ideal size below 1 in the region.
  peer.setRule(nullptr);
  peer.setIdealSize(0, 48);
  createLayer(*client, ErrorCode::UnknownError);
  EXPECT_EQ(logs.count("CreateLayer: Invalid resolution: 0, 48", 'E'), 1);

  // A layer type the protocol has no value for is refused before anything is
  // sent: the message could not carry it.
  const int layerRequests = peer.count(Quor::NEW_CLIENT, true);
  LayerResult refused{};
  CompositorLayerCreateInfo unknownType;
  unknownType.clientType = 5;
  EXPECT_EQ(client->CreateLayer(unknownType, &refused), ErrorCode::UnknownError);
  EXPECT_EQ(logs.count("CreateLayer: Invalid layer type: 5", 'E'), 1);
  EXPECT_EQ(peer.count(Quor::NEW_CLIENT, true), layerRequests);

  peer.setIdealSize(32, 16);
  EXPECT_EQ(createLayer(*client).layerId, 1);
  EXPECT_EQ(client->renderWidth(), 32);
}

TEST_F(CompositorClientTest, KnownProcessCountsAsConnected) {
  peer.setRule([](const CompositorClientRequest& r, CompositorServiceReply& reply) {
    if (IsProcessRequest(r)) {
      reply.set_wassuccessful(false);
      reply.set_responsedetail(CompositorServiceReply::SERVICE_ALREADY_IN_USE);
    }
    return Action{};
  });
  auto client = connectedClient();
  EXPECT_EQ(logs.count("Client PID already known to compositor, ignoring.", 'D'), 1);
}

TEST_F(CompositorClientTest, ShortAdapterReplyLeavesTheAdapterUnknown) {
  peer.setRule([](const CompositorClientRequest& r, CompositorServiceReply& reply) {
    if (r.messagetype() == Quor::GET_ADAPTER_ID) reply.set_responsestring(std::string(63, '\x01'));
    return Action{};
  });
  auto client = connectedClient();
  EXPECT_FALSE(client->compositorAdapter().has_value());
  EXPECT_EQ(logs.count("Failed to request compositor adapter ID: Invalid adapter byte size: 63 instead of 64", 'E'), 1);
  EXPECT_EQ(logs.count("Unable to refresh adapter id: QuorPublic::ErrorCode::UnknownError", 'W'), 1);
  // The adapter query is the one request without a process id.
  for (const auto& r : peer.requests()) {
    if (r.messagetype() == Quor::GET_ADAPTER_ID) {
      EXPECT_FALSE(r.has_processid() || r.has_protocolversion());
    }
  }
}

TEST_F(CompositorClientTest, ReplyOfAnotherTypeFailsTheConnection) {
  peer.setRule([](const CompositorClientRequest& r, CompositorServiceReply& reply) {
    if (IsProcessRequest(r)) reply.set_messagetype(Quor::HEARTBEAT);
    return Action{};
  });
  auto client = std::make_unique<QuorCompositorClient>(headset);
  ASSERT_TRUE(peer.waitFor(Quor::NEW_CLIENT, false, 2));
  EXPECT_FALSE(client->isConnected());
  EXPECT_GE(logs.count("InitiateConnection: sendRequest(0) failed: wrong reply type 1", 'E'), 1);
}

// CLIENT_NOT_CURRENT: status 8006 without an error line, the loss handling
// (a swap lock left held is released), then a new registration that
// announces the layers again under their GUIDs, in id order.
TEST_F(CompositorClientTest, NotCurrentHeartbeatLeadsToReannouncedLayers) {
  auto client = connectedClient();
  createLayer(*client);
  createLayer(*client);
  const std::vector<std::string> guids = layerGuids();
  ASSERT_EQ(guids.size(), 2u);
  Quor::LayerRegion* region = peer.region(guids[0]);

  std::atomic<bool> refuseRegistration{false};
  peer.setRule([&](const CompositorClientRequest& r, CompositorServiceReply& reply) {
    // Forgotten until the test lets the process register again: one loss,
    // however slowly the test runs.
    if (r.messagetype() == Quor::HEARTBEAT && refuseRegistration.load()) {
      reply.set_wassuccessful(false);
      reply.set_responsedetail(CompositorServiceReply::CLIENT_NOT_CURRENT);
    }
    if (IsProcessRequest(r) && refuseRegistration.load()) return Action{Action::Drop, {}};
    if (IsLayerRequest(r) && r.clientguid() == guids[0]) {
      reply.set_wassuccessful(false);
      reply.set_responsedetail(CompositorServiceReply::SERVICE_ALREADY_IN_USE);
    }
    return Action{};
  });
  // A heartbeat whose reply comes after its 50 ms (a loaded machine) is a
  // loss of another kind: status UnknownError and an error line, and the
  // layers are announced once more. A round that met one shows nothing of
  // CLIENT_NOT_CURRENT, and runs again once the client is back.
  for (int round = 1;; ++round) {
    ASSERT_TRUE(Eventually([&] { return client->isConnected() && client->status() == ErrorCode::None; }));
    region->swapLock = 1;  // as if the compositor died holding it
    logs.collect();
    logs.records.clear();
    refuseRegistration.store(true);
    // The status changes only with the next heartbeat's answer, and stays
    // while the registration is refused.
    ASSERT_TRUE(Eventually([&] { return client->status() != ErrorCode::None; }));
    if (client->status() != ErrorCode::Compositor_DisconnectedFromRuntime && round < 3) {
      refuseRegistration.store(false);
      continue;
    }
    ASSERT_EQ(client->status(), ErrorCode::Compositor_DisconnectedFromRuntime);
    ASSERT_TRUE(Eventually([&] { return !client->isConnected(); }));
    EXPECT_TRUE(Eventually([&] { return std::atomic_ref<int32_t>(region->swapLock).load() == 0; }));
    EXPECT_FALSE(client->compositorAdapter().has_value());

    // Submissions fail at once while the connection is down.
    Quor::LayerSubmitInfo info;
    info.layerId = 1;
    EXPECT_EQ(client->submitGroup(&info, 1), ErrorCode::Compositor_DisconnectedFromRuntime);

    const size_t before = peer.requests().size();
    refuseRegistration.store(false);
    ASSERT_TRUE(Eventually([&] { return client->isConnected(); }));
    // Cleared just after the connected flag is set.
    EXPECT_TRUE(Eventually([&] { return client->status() == ErrorCode::None; }));
    const bool adapterKnown = client->compositorAdapter().has_value();
    std::vector<std::string> reannounced;
    const auto all = peer.requests();
    for (size_t i = before; i < all.size(); ++i) {
      if (IsLayerRequest(all[i])) reannounced.push_back(all[i].clientguid());
    }
    const int exists = logs.count("Layer already exists within compositor.", 'D');
    const int readded = logs.count("Re-adding layer for pid " + std::to_string(GetCurrentProcessId()) + ": " + guids[1], 'D');
    const int errors = logs.count("heartbeat error", 'E');
    // A heartbeat lost meanwhile sets the status before its loss handling
    // forgets the adapter: read after everything above, it tells.
    if ((errors != 0 || client->status() != ErrorCode::None) && round < 3) continue;
    EXPECT_EQ(reannounced, guids);
    EXPECT_EQ(exists, 1);
    EXPECT_EQ(readded, 1);
    EXPECT_EQ(errors, 0);
    EXPECT_TRUE(adapterKnown);
    break;
  }
}

// A render thread waiting for the frame signal when the connection is lost
// is released at once, although this compositor never signals: the wait in
// flight at the loss ends well before its 200 ms. A wait that began so long
// before the loss that it would have ended by then anyway proves nothing,
// so the loss is provoked again until one began shortly before it.
TEST_F(CompositorClientTest, LossReleasesAWaitingRenderThread) {
  auto client = connectedClient();
  createLayer(*client);
  using Clock = std::chrono::steady_clock;
  std::atomic<bool> refuse{false};
  std::atomic<Clock::rep> refusedAt{0};
  peer.setRule([&](const CompositorClientRequest& r, CompositorServiceReply& reply) {
    if (r.messagetype() == Quor::HEARTBEAT && refuse.exchange(false)) {
      reply.set_wassuccessful(false);
      reply.set_responsedetail(CompositorServiceReply::CLIENT_NOT_CURRENT);
      refusedAt.store(Clock::now().time_since_epoch().count());
    }
    return Action{};
  });
  struct Call {
    Clock::time_point start, end;
  };
  std::mutex mutex;
  std::vector<Call> calls;
  std::atomic<bool> stop{false};
  std::thread render([&] {
    while (!stop.load()) {
      const auto start = Clock::now();
      client->WaitForRenderPose(nullptr);
      const auto end = Clock::now();
      {
        std::lock_guard lock(mutex);
        calls.push_back({start, end});
      }
      if (end - start < 1ms) std::this_thread::sleep_for(1ms);  // not connected: no wait
    }
  });
  bool judged = false;
  for (int attempt = 0; attempt < 8 && !judged; ++attempt) {
    ASSERT_TRUE(Eventually([&] { return client->isConnected(); }));
    std::this_thread::sleep_for(100ms);
    refusedAt.store(0);
    refuse.store(true);
    ASSERT_TRUE(Eventually([&] { return refusedAt.load() != 0 && !client->isConnected(); }));
    std::this_thread::sleep_for(250ms);  // the wait in flight has ended either way
    const Clock::time_point loss{Clock::duration(refusedAt.load())};
    std::lock_guard lock(mutex);
    for (const Call& call : calls) {
      // Judged only with 50 ms or more of the wait left at the loss: a
      // release has that long to show before the wait's own bound.
      if (call.start <= loss && loss <= call.end && loss - call.start < 150ms) {
        EXPECT_LT(call.end - call.start, 200ms);
        judged = true;
      }
    }
  }
  stop.store(true);
  render.join();
  EXPECT_TRUE(judged);
}

TEST_F(CompositorClientTest, UnansweredHeartbeatIsALoss) {
  auto client = connectedClient();
  std::atomic<int> dropped{0};
  peer.setRule([&](const CompositorClientRequest& r, CompositorServiceReply&) {
    if (r.messagetype() == Quor::HEARTBEAT && dropped.fetch_add(1) == 0) return Action{Action::Drop, {}};
    return Action{};
  });
  ASSERT_TRUE(Eventually([&] { return client->status() == ErrorCode::UnknownError; }));
  EXPECT_TRUE(Eventually([&] { return client->isConnected() && client->status() == ErrorCode::None; }));
  EXPECT_EQ(logs.count("Compositor client heartbeat error: Hearbeat response unsuccessful", 'E'), 1);
}

// A re-announcement answered for another GUID leaves the client
// disconnected; every attempt walks the layers from the first.
TEST_F(CompositorClientTest, ReannouncementForAnotherGuidIsRetriedFromTheFirstLayer) {
  auto client = connectedClient();
  createLayer(*client);
  createLayer(*client);
  const std::vector<std::string> guids = layerGuids();
  std::atomic<int> wrongAnswers{0};
  std::atomic<bool> lose{true};
  peer.setRule([&](const CompositorClientRequest& r, CompositorServiceReply& reply) {
    if (r.messagetype() == Quor::HEARTBEAT && lose.exchange(false)) {
      reply.set_wassuccessful(false);
      reply.set_responsedetail(CompositorServiceReply::CLIENT_NOT_CURRENT);
    }
    if (IsLayerRequest(r) && r.clientguid() == guids[0] && wrongAnswers.load() < 2) {
      wrongAnswers.fetch_add(1);
      reply.set_responsestring("not-" + r.clientguid());
    }
    return Action{};
  });
  const size_t before = peer.requests().size();
  ASSERT_TRUE(Eventually([&] { return wrongAnswers.load() == 2; }));
  EXPECT_FALSE(client->isConnected());
  ASSERT_TRUE(Eventually([&] { return client->isConnected(); }));
  std::vector<std::string> walk;
  const auto all = peer.requests();
  for (size_t i = before; i < all.size(); ++i) {
    if (IsLayerRequest(all[i])) walk.push_back(all[i].clientguid());
  }
  EXPECT_EQ(walk, (std::vector<std::string>{guids[0], guids[0], guids[0], guids[1]}));
  EXPECT_EQ(logs.count("InitiateConnection: Service did not reply with requested guid: " + guids[0], 'E'), 2);
}

TEST_F(CompositorClientTest, SubmissionArgumentsAndUnknownLayers) {
  auto client = connectedClient();
  Quor::LayerSubmitInfo info;
  // No count below 1 names a record to read.
  int warnings = 0;
  for (int count : {0, -1, std::numeric_limits<int>::min()}) {
    SCOPED_TRACE(count);
    EXPECT_EQ(client->submitGroup(&info, count), ErrorCode::API_InvalidArgument);
    EXPECT_EQ(logs.count("Group submitted with layerCount set to 0.", 'W'), ++warnings);
  }
  EXPECT_EQ(client->submitGroup(nullptr, 1), ErrorCode::API_NullInPointer);
  EXPECT_EQ(logs.count("QuorCompositorClient::submitGroup called with null", 'W'), 1);
  info.layerId = 7;
  // A heartbeat answered after its 50 ms (a loaded machine) is a lost
  // connection, and submissions are refused until the client is back: a
  // refusal with that loss logged runs the round again once it is.
  for (int round = 1;; ++round) {
    const ErrorCode result = client->submitGroup(&info, 1);
    if (result == ErrorCode::Compositor_DisconnectedFromRuntime && round < 3 &&
        logs.count("Compositor client heartbeat error", 'E') > 0) {
      ASSERT_TRUE(Eventually([&] { return client->isConnected(); }));
      continue;
    }
    EXPECT_EQ(result, ErrorCode::None);
    EXPECT_EQ(logs.count("Invalid layerId (7) provided to group submit.", 'W'), 1);
    break;
  }
}

// The pose comes from the headset client; with a connection but no layer
// there is no frame signal to wait on.
TEST_F(CompositorClientTest, RenderPoseComesFromTheHeadset) {
  Pose pose{};
  pose.frameId = 77;
  pose.orientation[3] = 1.0f;
  headset->setPose(pose);
  auto client = connectedClient();
  Pose out{};
  EXPECT_EQ(client->WaitForRenderPose(&out), ErrorCode::UnknownError);
  EXPECT_EQ(logs.count("Error submitting: Invalid handle", 'E'), 1);

  createLayer(*client);
  EXPECT_EQ(client->WaitForRenderPose(&out), ErrorCode::None);  // times out after 200 ms: nobody signals
  EXPECT_EQ(std::memcmp(&out, &pose, sizeof pose), 0);
  EXPECT_EQ(client->WaitForRenderPose(nullptr), ErrorCode::None);

  headset->setPose(pose, ErrorCode::Data_NoUpdate);
  Pose untouched{};
  untouched.frameId = 5;
  EXPECT_EQ(client->WaitForRenderPose(&untouched), ErrorCode::Data_NoUpdate);
  EXPECT_EQ(untouched.frameId, 5u);
}

TEST(CompositorClientAlone, RetriesWithoutACompositorAndStopsPromptly) {
  const QuorTest::DeadPort nobody;  // refused, and bound by no peer of a test in parallel
  QuorTest::WriteConfig("COMPOSITOR_CLIENT_PORT=" + std::to_string(nobody.port) + "\n");
  Logs logs;
  logs.collect();
  auto client = std::make_unique<QuorCompositorClient>(std::make_shared<QuorTest::TestHeadset>());
  ASSERT_TRUE(Eventually([&] { return logs.count("Unable to connect to compositor", 'D') >= 2; }, 6s));
  EXPECT_GE(logs.count("Trying to connect to service, pid: " + std::to_string(GetCurrentProcessId()), 'D'), 2);
  EXPECT_FALSE(client->isConnected());

  const auto start = std::chrono::steady_clock::now();
  client.reset();
  const auto took = std::chrono::steady_clock::now() - start;
  // At most the registration in flight (1000 ms) and one 50 ms step, twice
  // over for a loaded machine.
  EXPECT_LT(took, 2 * (1000ms + 50ms));
}

}  // namespace
