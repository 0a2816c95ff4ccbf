// quor-compositor as a program: its command line, its answers on the wire,
// its regions, its forgetting of silent processes and its clean end.
#include <gtest/gtest.h>
#include <signal.h>
#include <zmq.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ipc/contracts/LayerRegion.h"
#include "ipc/contracts/RegionSwapLock.h"
#include "ipc/SyncSignal.h"
#include "common/platform/RandomUuid.h"
#include "src/RuntimeCommon/QuorRPCCompositor.pb.h"
#include "tests/compositor/CompositorProcess.h"
#include "tests/support/HostDevice.h"
#include "tests/compositor/PngRead.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace std::chrono_literals;
using Quor::CompositorClientRequest;
using Quor::CompositorServiceReply;
using QuorTest::CompositorProcess;

// A REQ socket that gives up on a reply after a time-out (and then starts a
// new socket, as a REQ socket cannot send again before it received).
class Requester {
 public:
  explicit Requester(int port) : endpoint_("tcp://127.0.0.1:" + std::to_string(port)) {
    context_ = zmq_ctx_new();
    open();
  }
  ~Requester() {
    zmq_close(socket_);
    zmq_ctx_term(context_);
  }
  std::optional<std::string> roundTrip(const std::string& bytes, int timeoutMs = 2000) {
    zmq_send(socket_, bytes.data(), bytes.size(), 0);
    zmq_pollitem_t item{socket_, 0, ZMQ_POLLIN, 0};
    if (zmq_poll(&item, 1, timeoutMs) <= 0) {
      zmq_close(socket_);
      open();
      return std::nullopt;
    }
    zmq_msg_t msg;
    zmq_msg_init(&msg);
    zmq_msg_recv(&msg, socket_, 0);
    std::string reply(static_cast<const char*>(zmq_msg_data(&msg)), zmq_msg_size(&msg));
    zmq_msg_close(&msg);
    return reply;
  }
  std::optional<CompositorServiceReply> send(const CompositorClientRequest& request, int timeoutMs = 2000) {
    std::string bytes;
    request.SerializeToString(&bytes);
    auto answer = roundTrip(bytes, timeoutMs);
    if (!answer) return std::nullopt;
    CompositorServiceReply reply;
    if (!reply.ParseFromString(*answer)) return std::nullopt;
    return reply;
  }

 private:
  void open() {
    socket_ = zmq_socket(context_, ZMQ_REQ);
    int linger = 0;
    zmq_setsockopt(socket_, ZMQ_LINGER, &linger, sizeof linger);
    zmq_connect(socket_, endpoint_.c_str());
  }
  std::string endpoint_;
  void* context_ = nullptr;
  void* socket_ = nullptr;
};

CompositorClientRequest ProcessRequest(Quor::MessageType type, int64_t pid) {
  CompositorClientRequest request;
  request.set_messagetype(type);
  request.set_processid(pid);
  request.set_protocolversion(18);
  return request;
}

CompositorClientRequest LayerRequest(const std::string& guid, int64_t pid) {
  CompositorClientRequest request = ProcessRequest(Quor::NEW_CLIENT, pid);
  request.set_clientguid(guid);
  auto* info = request.mutable_clientinfo();
  info->set_protocolversion(18);
  info->set_clienttype(Quor::BASE);
  info->set_clientapi(Quor::DIRECTX);
  return request;
}

// A small display (two 32 x 16 eyes) written to `snapshot` at every refresh.
std::vector<std::string> SnapshottingArgs(int port, const std::string& snapshot) {
  return {"--port", std::to_string(port), "--width", "32", "--height", "16", "--hz", "60",
          "--snapshot", snapshot, "--snapshot-every", "1"};
}

TEST(CompositorProgram, HelpAndBadArguments) {
  {
    CompositorProcess help({"--help"});
    EXPECT_EQ(help.wait(10s), 0);
    EXPECT_NE(help.output().find("--forget-after-ms"), std::string::npos);
  }
  for (const auto& bad : std::vector<std::vector<std::string>>{{"--hz", "0"}, {"--port", "x"}, {"--bogus"},
                                                                {"--snapshot-every", "3"}, {"--width"}}) {
    CompositorProcess program(bad);
    EXPECT_EQ(program.wait(10s), 2) << bad[0];
    EXPECT_NE(program.output().find("Try 'quor-compositor --help'"), std::string::npos);
  }
}

// The port of the configuration file is read as the module reads it: a line
// with spaces around "=" names another key, so the module would connect to
// the second port; listening on the first would leave it talking to nobody.
TEST(CompositorProgram, TakesItsPortFromTheConfigurationAsTheModuleDoes) {
  const int spaced = QuorTest::FreePort();
  const int port = QuorTest::FreePort();
  QuorTest::WriteConfig("COMPOSITOR_CLIENT_PORT = " + std::to_string(spaced) + "\nCOMPOSITOR_CLIENT_PORT=" +
                        std::to_string(port) + "\n");
  CompositorProcess compositor({"--hz", "30"});
  ASSERT_TRUE(compositor.waitFor("listening on", 10s)) << compositor.output();
  EXPECT_NE(compositor.output().find("listening on tcp://127.0.0.1:" + std::to_string(port) + ","), std::string::npos)
      << compositor.output();
  Requester requester(port);
  auto reply = requester.send(ProcessRequest(Quor::GET_ADAPTER_ID, 77));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->responsestring().size(), 64u);

  QuorTest::WriteConfig("COMPOSITOR_CLIENT_PORT=http\n");
  CompositorProcess fallback({"--hz", "30", "--port", std::to_string(spaced)});
  ASSERT_TRUE(fallback.waitFor("listening on", 10s)) << fallback.output();
  EXPECT_NE(fallback.output().find("ignoring COMPOSITOR_CLIENT_PORT=http in the configuration file (not a port)"),
            std::string::npos)
      << fallback.output();
}

TEST(CompositorProgram, AnswersTheProtocol) {
  const int port = QuorTest::FreePort();
  CompositorProcess compositor({"--port", std::to_string(port), "--width", "96", "--height", "64", "--hz", "30"},
                               {"QUOR_D3D11_ADAPTER_LUID=7:305419896"});
  ASSERT_TRUE(compositor.waitFor("listening on", 10s)) << compositor.output();
  Requester requester(port);
  const int64_t pid = 4'000'000'000LL + GetCurrentProcessId();  // beyond 32 bits: kept exactly

  // Bytes that do not parse.
  auto garbage = requester.roundTrip("\xff\xff\xff\xff\x01");
  ASSERT_TRUE(garbage);
  CompositorServiceReply reply;
  ASSERT_TRUE(reply.ParseFromString(*garbage));
  EXPECT_FALSE(reply.wassuccessful());
  EXPECT_EQ(reply.responsedetail(), CompositorServiceReply::UNKNOWN_COMMAND);

  auto adapter = requester.send([] {
    CompositorClientRequest r;
    r.set_messagetype(Quor::GET_ADAPTER_ID);
    return r;
  }());
  ASSERT_TRUE(adapter);
  EXPECT_EQ(adapter->messagetype(), Quor::GET_ADAPTER_ID);
  ASSERT_EQ(adapter->responsestring().size(), 64u);
  uint32_t low = 0;
  int32_t high = 0;
  std::memcpy(&low, adapter->responsestring().data(), 4);
  std::memcpy(&high, adapter->responsestring().data() + 4, 4);
  EXPECT_EQ(low, 305419896u);
  EXPECT_EQ(high, 7);

  auto heartbeat = requester.send(ProcessRequest(Quor::HEARTBEAT, pid));
  ASSERT_TRUE(heartbeat);
  EXPECT_EQ(heartbeat->responsedetail(), CompositorServiceReply::CLIENT_NOT_CURRENT);

  auto process = requester.send(ProcessRequest(Quor::NEW_CLIENT, pid));
  ASSERT_TRUE(process);
  EXPECT_TRUE(process->wassuccessful());
  auto again = requester.send(ProcessRequest(Quor::NEW_CLIENT, pid));
  EXPECT_EQ(again->responsedetail(), CompositorServiceReply::SERVICE_ALREADY_IN_USE);
  EXPECT_TRUE(requester.send(ProcessRequest(Quor::HEARTBEAT, pid))->wassuccessful());

  const std::string guid = Quor::RandomUuidString();
  auto layer = requester.send(LayerRequest(guid, pid));
  ASSERT_TRUE(layer);
  ASSERT_TRUE(layer->wassuccessful());
  EXPECT_EQ(layer->responsestring(), guid);
  HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, layer->sharedmemaddr().c_str());
  ASSERT_NE(mapping, nullptr);
  auto* region = static_cast<Quor::LayerRegion*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, Quor::kLayerRegionSize));
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(region->idealWidth, 96);
  EXPECT_EQ(region->idealHeight, 64);
  EXPECT_EQ(region->writeIndex, 0);
  EXPECT_EQ(requester.send(LayerRequest(guid, pid))->responsedetail(), CompositorServiceReply::SERVICE_ALREADY_IN_USE);

  // Requests it cannot serve get a detail.
  struct Case {
    const char* name;
    CompositorClientRequest request;
    CompositorServiceReply::DetailType detail;
  };
  CompositorClientRequest noPid = LayerRequest(Quor::RandomUuidString(), pid);
  noPid.clear_processid();
  CompositorClientRequest badGuid = LayerRequest("../../etc", pid);
  CompositorClientRequest noInfo = LayerRequest(Quor::RandomUuidString(), pid);
  noInfo.clear_clientinfo();
  CompositorClientRequest gl = LayerRequest(Quor::RandomUuidString(), pid);
  gl.mutable_clientinfo()->set_clientapi(Quor::OPENGL);
  CompositorClientRequest oldVersion = ProcessRequest(Quor::NEW_CLIENT, pid + 1);
  oldVersion.set_protocolversion(17);
  for (const Case& c : std::vector<Case>{{"no process id", noPid, CompositorServiceReply::INVALID_PROCESS_ID},
                                        {"bad guid", badGuid, CompositorServiceReply::INVALID_GUID},
                                        {"no client info", noInfo, CompositorServiceReply::INVALID_CLIENT_INFO},
                                        {"opengl", gl, CompositorServiceReply::INVALID_API},
                                        {"old protocol", oldVersion, CompositorServiceReply::INVALID_CLIENT_INFO},
                                        {"calibration", ProcessRequest(Quor::START_CALIBRATION, pid),
                                         CompositorServiceReply::UNKNOWN_COMMAND}}) {
    auto answer = requester.send(c.request);
    ASSERT_TRUE(answer) << c.name;
    EXPECT_FALSE(answer->wassuccessful()) << c.name;
    EXPECT_EQ(answer->responsedetail(), c.detail) << c.name;
    EXPECT_EQ(answer->messagetype(), c.request.messagetype()) << c.name;
  }

  UnmapViewOfFile(region);
  CloseHandle(mapping);
  compositor.signal(SIGTERM);
  EXPECT_EQ(compositor.wait(10s), 0);
  EXPECT_NE(compositor.output().find("statistics:"), std::string::npos);
}

// A process silent for longer than --forget-after-ms is forgotten with its
// layers; announcing a layer again joins the region the client still maps.
TEST(CompositorProgram, ForgetsSilentProcessesAndRejoinsTheirRegions) {
  const int port = QuorTest::FreePort();
  CompositorProcess compositor({"--port", std::to_string(port), "--forget-after-ms", "300", "--hz", "30"});
  ASSERT_TRUE(compositor.waitFor("listening on", 10s)) << compositor.output();
  Requester requester(port);
  const int64_t pid = GetCurrentProcessId();
  ASSERT_TRUE(requester.send(ProcessRequest(Quor::NEW_CLIENT, pid))->wassuccessful());
  const std::string guid = Quor::RandomUuidString();
  auto layer = requester.send(LayerRequest(guid, pid));
  ASSERT_TRUE(layer && layer->wassuccessful());
  HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, layer->sharedmemaddr().c_str());
  auto* region = static_cast<Quor::LayerRegion*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, Quor::kLayerRegionSize));
  ASSERT_NE(region, nullptr);
  region->slots[0].frameNumber = 41;  // the client's, kept across the forgetting

  ASSERT_TRUE(compositor.waitFor("forgot process " + std::to_string(pid), 5s));
  EXPECT_EQ(requester.send(ProcessRequest(Quor::HEARTBEAT, pid))->responsedetail(),
            CompositorServiceReply::CLIENT_NOT_CURRENT);
  ASSERT_TRUE(requester.send(ProcessRequest(Quor::NEW_CLIENT, pid))->wassuccessful());
  auto again = requester.send(LayerRequest(guid, pid));
  ASSERT_TRUE(again && again->wassuccessful());
  EXPECT_EQ(again->sharedmemaddr(), layer->sharedmemaddr());
  HANDLE joined = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, again->sharedmemaddr().c_str());
  auto* view = static_cast<Quor::LayerRegion*>(MapViewOfFile(joined, FILE_MAP_ALL_ACCESS, 0, 0, Quor::kLayerRegionSize));
  EXPECT_EQ(view->slots[0].frameNumber, 41u);
  UnmapViewOfFile(view);
  CloseHandle(joined);
  UnmapViewOfFile(region);
  CloseHandle(mapping);
  compositor.signal(SIGINT);
  EXPECT_EQ(compositor.wait(10s), 0);
}

// A client made anew in the same process (after the host's Shutdown and
// Initialize events, or resetState) announces the process again and then
// layers with new GUIDs: its frame signal is named by its own first layer.
// A client that only reconnected re-announces its layers under their GUIDs,
// and its first layer's signal goes on being set.
TEST(CompositorProgram, AClientMadeAgainInTheProcessGetsItsOwnFrameSignal) {
  const int port = QuorTest::FreePort();
  CompositorProcess compositor({"--port", std::to_string(port), "--hz", "60"});
  ASSERT_TRUE(compositor.waitFor("listening on", 10s)) << compositor.output();
  Requester requester(port);
  const int64_t pid = GetCurrentProcessId();
  auto announceLayer = [&](const std::string& guid) {
    auto reply = requester.send(LayerRequest(guid, pid));
    return reply ? reply->wassuccessful() || reply->responsedetail() == CompositorServiceReply::SERVICE_ALREADY_IN_USE
                 : false;
  };

  ASSERT_TRUE(requester.send(ProcessRequest(Quor::NEW_CLIENT, pid))->wassuccessful());
  const std::string first = Quor::RandomUuidString();
  ASSERT_TRUE(announceLayer(first));
  Quor::SyncSignal firstSignal = Quor::CreateSyncSignal(first + "_frameSync");
  EXPECT_EQ(firstSignal.wait(1000), Quor::SyncWaitResult::Signaled);

  // The next client of this process: already known, then a layer of its own.
  EXPECT_EQ(requester.send(ProcessRequest(Quor::NEW_CLIENT, pid))->responsedetail(),
            CompositorServiceReply::SERVICE_ALREADY_IN_USE);
  const std::string second = Quor::RandomUuidString();
  ASSERT_TRUE(announceLayer(second));
  Quor::SyncSignal secondSignal = Quor::CreateSyncSignal(second + "_frameSync");
  EXPECT_EQ(secondSignal.wait(1000), Quor::SyncWaitResult::Signaled);
  EXPECT_EQ(secondSignal.wait(1000), Quor::SyncWaitResult::Signaled);

  // That client reconnects: the process again, its layer under the same GUID.
  EXPECT_EQ(requester.send(ProcessRequest(Quor::NEW_CLIENT, pid))->responsedetail(),
            CompositorServiceReply::SERVICE_ALREADY_IN_USE);
  ASSERT_TRUE(announceLayer(second));
  EXPECT_EQ(secondSignal.wait(1000), Quor::SyncWaitResult::Signaled);

  compositor.signal(SIGTERM);
  EXPECT_EQ(compositor.wait(10s), 0);
}

// Layers written as a client writes them (shared textures by handle, slots,
// the flip under the swap lock) are composed side by side: base layers
// first, overlays blended over them unless they disabled blending; a
// damaged region is skipped. The frame signal of the first layer is set.
TEST(CompositorProgram, ComposesLayersSideBySide) {
  const int port = QuorTest::FreePort();
  const std::string snapshot = (QuorTest::DriveC() / "compose.png").string();
  CompositorProcess compositor(SnapshottingArgs(port, snapshot));
  ASSERT_TRUE(compositor.waitFor("listening on", 10s)) << compositor.output();
  Requester requester(port);
  const int64_t pid = GetCurrentProcessId();
  ASSERT_TRUE(requester.send(ProcessRequest(Quor::NEW_CLIENT, pid))->wassuccessful());
  QuorTest::HostDevice host;

  struct Layer {
    std::string guid;
    HANDLE mapping = nullptr;
    Quor::LayerRegion* region = nullptr;
  };
  auto announce = [&](int32_t type, bool noBlending) {
    Layer layer{Quor::RandomUuidString()};
    CompositorClientRequest request = LayerRequest(layer.guid, pid);
    request.mutable_clientinfo()->set_clienttype(static_cast<Quor::CompositorClientType>(type));
    request.mutable_clientinfo()->set_disableblending(noBlending);
    auto reply = requester.send(request);
    EXPECT_TRUE(reply && reply->wassuccessful());
    layer.mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, reply->sharedmemaddr().c_str());
    layer.region = static_cast<Quor::LayerRegion*>(MapViewOfFile(layer.mapping, FILE_MAP_ALL_ACCESS, 0, 0, Quor::kLayerRegionSize));
    return layer;
  };
  auto submit = [&](Layer& layer, QuorTest::Rgba left, QuorTest::Rgba right, uint64_t frame) {
    const int buffer = layer.region->writeIndex;
    const uint64_t handles[2] = {host.sharedTexture(32, 16, left), host.sharedTexture(32, 16, right)};
    for (int eye = 0; eye < 2; ++eye) {
      Quor::LayerSlot& slot = layer.region->slots[Quor::LayerRegion::slotIndex(eye + 1, buffer)];
      std::memcpy(slot.sharedTextureInfo, &handles[eye], sizeof handles[eye]);
      slot.frameNumber = frame + eye;
      slot.timestampNs = 1;
    }
    Quor::RegionSwapLock lock(*layer.region);
    lock.lock();
    Quor::StoreWriteIndex(*layer.region, static_cast<uint8_t>(1 - buffer));
    lock.unlock();
  };
  // The overlay is announced first: composition order is by type, not arrival.
  Layer overlay = announce(65536, false);
  Layer opaque = announce(131072, true);
  Layer base = announce(0, false);
  Quor::SyncSignal frameSync = Quor::CreateSyncSignal(overlay.guid + "_frameSync");
  submit(base, {200, 0, 0, 255}, {0, 0, 200, 255}, 1);
  submit(overlay, {0, 200, 0, 128}, {0, 200, 0, 0}, 1);
  auto shows = [&](QuorTest::Rgba left, QuorTest::Rgba right) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
      const QuorTest::RgbaImage image = QuorTest::ReadPng(snapshot);
      if (image.width == 64 && image.height == 16) {
        const auto l = image.at(8, 8), r = image.at(40, 8);
        bool near = true;
        for (int i = 0; i < 3; ++i) near &= std::abs(l[i] - left[i]) <= 3 && std::abs(r[i] - right[i]) <= 3;
        if (near) return true;
      }
      std::this_thread::sleep_for(10ms);
    }
    return false;
  };
  EXPECT_TRUE(shows({100, 100, 0, 255}, {0, 0, 200, 255}));
  EXPECT_EQ(frameSync.wait(1000), Quor::SyncWaitResult::Signaled);

  // A layer of a later type that disabled blending covers everything.
  submit(opaque, {9, 9, 9, 0}, {250, 250, 250, 0}, 1);
  EXPECT_TRUE(shows({9, 9, 9, 255}, {250, 250, 250, 255}));
  opaque.region->writeIndex = 7;
  EXPECT_TRUE(compositor.waitFor("damaged region (writeIndex 7)", 5s));
  EXPECT_TRUE(shows({100, 100, 0, 255}, {0, 0, 200, 255}));

  compositor.signal(SIGTERM);
  EXPECT_EQ(compositor.wait(10s), 0);
  EXPECT_NE(compositor.output().find("layer " + base.guid + ": composed"), std::string::npos) << compositor.output();
  for (Layer* layer : {&overlay, &opaque, &base}) {
    UnmapViewOfFile(layer->region);
    CloseHandle(layer->mapping);
  }
}

// A client made anew in a process (resetState, a device Shutdown and
// Initialize) registers the process again and announces layers of its own;
// the layers of the client it replaced are no longer composed. A client
// that reconnects announces its layers again and stays composed, and so does
// a layer that is still written.
TEST(CompositorProgram, StopsComposingTheLayersOfAReplacedClient) {
  const int port = QuorTest::FreePort();
  const std::string snapshot = (QuorTest::DriveC() / "replaced.png").string();
  CompositorProcess compositor(SnapshottingArgs(port, snapshot));
  ASSERT_TRUE(compositor.waitFor("listening on", 10s)) << compositor.output();
  Requester requester(port);
  const int64_t pid = GetCurrentProcessId();
  QuorTest::HostDevice host;
  auto registerProcess = [&] { ASSERT_TRUE(requester.send(ProcessRequest(Quor::NEW_CLIENT, pid))); };
  registerProcess();

  const std::string guid = Quor::RandomUuidString();
  auto reply = requester.send(LayerRequest(guid, pid));
  ASSERT_TRUE(reply && reply->wassuccessful());
  HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, reply->sharedmemaddr().c_str());
  auto* region =
      static_cast<Quor::LayerRegion*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, Quor::kLayerRegionSize));
  ASSERT_NE(region, nullptr);
  uint64_t frame = 1;
  auto submit = [&](QuorTest::Rgba colour) {
    const int buffer = Quor::LoadWriteIndex(*region);
    for (int eye = 0; eye < 2; ++eye) {
      const uint64_t handle = host.sharedTexture(32, 16, colour);
      Quor::LayerSlot& slot = region->slots[Quor::LayerRegion::slotIndex(eye + 1, buffer)];
      std::memcpy(slot.sharedTextureInfo, &handle, sizeof handle);
      slot.frameNumber = frame++;
      slot.timestampNs = 1;
    }
    Quor::RegionSwapLock lock(*region);
    lock.lock();
    Quor::StoreWriteIndex(*region, static_cast<uint8_t>(1 - buffer));
    lock.unlock();
  };
  // The display shows `colour` in both eyes (black: nothing composed) for
  // several refreshes in a row.
  auto shows = [&](QuorTest::Rgba colour) {
    int inARow = 0;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (inARow < 5 && std::chrono::steady_clock::now() < deadline) {
      const QuorTest::RgbaImage image = QuorTest::ReadPng(snapshot);
      bool near = image.width == 64 && image.height == 16;
      for (int i = 0; near && i < 3; ++i) {
        near = std::abs(image.at(8, 8)[i] - colour[i]) <= 3 && std::abs(image.at(40, 8)[i] - colour[i]) <= 3;
      }
      inARow = near ? inARow + 1 : 0;
      std::this_thread::sleep_for(20ms);
    }
    return inARow == 5;
  };
  constexpr QuorTest::Rgba kRed{200, 0, 0, 255}, kBlue{0, 0, 200, 255}, kBlack{0, 0, 0, 255};
  submit(kRed);
  EXPECT_TRUE(shows(kRed));

  // Reconnected: the process, then the same layer again.
  registerProcess();
  ASSERT_TRUE(requester.send(LayerRequest(guid, pid)));
  EXPECT_TRUE(shows(kRed));

  // Replaced: the process, then a layer of the new client only (which has
  // no frame yet). The old client's frame is no longer shown.
  registerProcess();
  const std::string next = Quor::RandomUuidString();
  ASSERT_TRUE(requester.send(LayerRequest(next, pid)));
  EXPECT_TRUE(shows(kBlack));
  EXPECT_TRUE(compositor.waitFor("layer " + guid + " of process " + std::to_string(pid) + ": its process registered anew", 5s));

  // A layer that is written after all has a live client: composed again.
  submit(kBlue);
  EXPECT_TRUE(shows(kBlue));

  compositor.signal(SIGTERM);
  EXPECT_EQ(compositor.wait(10s), 0);
  EXPECT_NE(compositor.output().find("composed again, its client still submits"), std::string::npos)
      << compositor.output();
  UnmapViewOfFile(region);
  CloseHandle(mapping);
}

TEST(CompositorProgram, FaultInjection) {
  const int port = QuorTest::FreePort();
  CompositorProcess compositor({"--port", std::to_string(port), "--drop-every", "3", "--garbage-every", "2",
                                "--delay-ms", "100", "--hz", "30"});
  ASSERT_TRUE(compositor.waitFor("listening on", 10s)) << compositor.output();
  Requester requester(port);
  std::vector<std::string> outcome;
  for (int i = 1; i <= 6; ++i) {
    const auto start = std::chrono::steady_clock::now();
    auto reply = requester.send(ProcessRequest(Quor::HEARTBEAT, 77), 1000);
    const auto took = std::chrono::steady_clock::now() - start;
    outcome.push_back(!reply ? (took >= 900ms ? "none" : "garbage") : "reply");
    if (reply) {
      EXPECT_GE(took, 90ms);
    }
  }
  // 1 reply, 2 garbage, 3 dropped, 4 garbage, 5 reply, 6 dropped.
  EXPECT_EQ(outcome, (std::vector<std::string>{"reply", "garbage", "none", "garbage", "reply", "none"}));
}

}  // namespace
