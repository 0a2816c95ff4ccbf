// quor-runtime's side of the protocol, spoken to with raw request sockets:
// answers to bad input, region creation and naming, keep-alives, options,
// and its clean shutdown.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/errors/ErrorCode.h"
#include "ipc/contracts/RuntimeRecords.h"
#include "services/runtime/RuntimeOptions.h"
#include "src/RuntimeCommon/QuorRPC.pb.h"
#include "tests/support/RuntimeProcess.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace std::chrono_literals;
using Quor::ServerResponse;
using Quor::ServiceCommand;
using QuorHeadsetTest::RawRequest;
using QuorHeadsetTest::RuntimeProcess;
using QuorPublic::ErrorCode;

ServiceCommand Command(ServiceCommand::Operation op, uint64_t pid = 4242) {
  ServiceCommand command;
  command.set_op(op);
  command.set_processid(pid);
  command.set_protocolversion(18);
  return command;
}

ServerResponse Ask(int port, const std::string& bytes) {
  const std::string reply = RawRequest(port, bytes);
  ServerResponse response;
  EXPECT_FALSE(reply.empty()) << "the runtime always answers";
  EXPECT_TRUE(response.ParseFromString(reply));
  return response;
}

ServerResponse Ask(int port, const ServiceCommand& command) { return Ask(port, command.SerializeAsString()); }

class Runtime : public ::testing::Test {
 protected:
  void SetUp() override {
    port = QuorTest::FreePort();
    runtime = std::make_unique<RuntimeProcess>(port);
  }
  int port = 0;
  std::unique_ptr<RuntimeProcess> runtime;
};

TEST_F(Runtime, BadRequestsGetErrorReplies) {
  ServiceCommand oldVersion = Command(ServiceCommand::RUNTIMEINFO);
  oldVersion.set_protocolversion(17);
  ServiceCommand noVersion = Command(ServiceCommand::RUNTIMEINFO);
  noVersion.clear_protocolversion();
  ServiceCommand message = Command(ServiceCommand::REQUESTDATA);
  message.set_datatype(5);
  ServiceCommand unknownType = Command(ServiceCommand::REQUESTDATA);
  unknownType.set_datatype(8);
  ServiceCommand badVideo = Command(ServiceCommand::ISRECORDING);
  badVideo.set_intdata(7);
  // An operation the schema does not know: field 1 with the value 99.
  const std::string unknownOp = std::string("\x08\x63\x20\x12", 4);
  struct Case {
    const char* what;
    std::string bytes;
    ErrorCode code;
  } cases[] = {
      {"garbage", std::string("\xff\xfe\x01garbage", 10), ErrorCode::Server_General},
      {"empty", std::string(), ErrorCode::Server_General},
      {"unknown operation", unknownOp, ErrorCode::Server_General},
      {"old protocol", oldVersion.SerializeAsString(), ErrorCode::Connect_ClientVersionTooOld},
      {"no protocol", noVersion.SerializeAsString(), ErrorCode::Connect_ClientVersionTooOld},
      {"message data", message.SerializeAsString(), ErrorCode::Server_DataCreationError},
      {"unknown data type", unknownType.SerializeAsString(), ErrorCode::Server_DataCreationError},
      {"bad video type", badVideo.SerializeAsString(), ErrorCode::API_InvalidEnumValue},
  };
  for (const Case& c : cases) {
    const ServerResponse reply = Ask(port, c.bytes);
    EXPECT_TRUE(reply.error()) << c.what;
    EXPECT_EQ(reply.errorcode(), static_cast<int32_t>(c.code)) << c.what;
  }
  EXPECT_FALSE(Ask(port, Command(ServiceCommand::RUNTIMEINFO)).error()) << "still serving";
}

TEST_F(Runtime, RegionsAreCreatedOnceWithTheirRecordsSizeAndLiveWhileHeld) {
  ServiceCommand request = Command(ServiceCommand::REQUESTDATA);
  request.set_datatype(0);
  const ServerResponse first = Ask(port, request);
  ASSERT_FALSE(first.error());
  ASSERT_TRUE(first.has_dataaddress());
  EXPECT_EQ(Ask(port, request).dataaddress(), first.dataaddress()) << "the same name on a repeated request";
  request.set_datatype(1);
  const std::string poseName = Ask(port, request).dataaddress();
  EXPECT_NE(poseName, first.dataaddress());

  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, first.dataaddress().c_str());
  ASSERT_NE(mapping, nullptr);
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(Quor::HeadsetStateRecord));
  ASSERT_NE(view, nullptr);
  Quor::HeadsetStateRecord state;
  std::memcpy(&state, view, sizeof state);
  EXPECT_TRUE(state.orientationFlag) << "the first record is written before the name is handed out";
  std::this_thread::sleep_for(50ms);
  Quor::HeadsetStateRecord later;
  std::memcpy(&later, view, sizeof later);
  EXPECT_GT(later.now, state.now) << "the service clock runs";
  EXPECT_LT(later.now - later.lastPositionUpdate, 500);
  UnmapViewOfFile(view);
  CloseHandle(mapping);

  ServiceCommand stop = Command(ServiceCommand::STOPDATA);
  stop.set_datatype(1);
  EXPECT_FALSE(Ask(port, stop).error());
  EXPECT_EQ(Ask(port, request).dataaddress(), poseName) << "a region outlives its registrations";

  EXPECT_EQ(runtime->stop(), 0);
  // No name is left behind once the runtime has gone.
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, poseName.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), 2u);
}

// A client copies an image front to back and takes it as whole when the two
// stamps agree. That is sound only if the runtime changes the stamp at the
// end first and the one at the start last: written the other way round, a
// writer paused in mid-frame lets a slower copy pick up new rows between two
// old stamps. Read front to back like such a copy, the start is then never
// newer than the end.
TEST_F(Runtime, AnImageFrameChangesItsEndStampFirstAndItsStartStampLast) {
  ServiceCommand request = Command(ServiceCommand::REQUESTDATA);
  request.set_datatype(4);
  const ServerResponse reply = Ask(port, request);
  ASSERT_TRUE(reply.has_dataaddress());
  constexpr size_t kSize = 460936;
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, reply.dataaddress().c_str());
  ASSERT_NE(mapping, nullptr);
  auto* view = static_cast<uint64_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, kSize));
  ASSERT_NE(view, nullptr);
  std::atomic_ref<uint64_t> start(view[0]), end(view[kSize / 8 - 1]);
  int startAhead = 0, frames = 0;
  uint64_t last = 0;
  const auto deadline = std::chrono::steady_clock::now() + 300ms;
  while (std::chrono::steady_clock::now() < deadline) {
    const uint64_t first = start.load(std::memory_order_acquire);
    const uint64_t second = end.load(std::memory_order_acquire);
    if (first > second) ++startAhead;
    if (first != last) ++frames, last = first;
  }
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  EXPECT_GT(frames, 10) << "120 frames a second";
  EXPECT_EQ(startAhead, 0);
}

TEST_F(Runtime, KeepAlivesAreTrackedPerProcess) {
  const ServerResponse stranger = Ask(port, Command(ServiceCommand::KEEPALIVE, 7));
  EXPECT_EQ(stranger.errorcode(), static_cast<int32_t>(ErrorCode::Server_HeartbeatNotRegistered));
  ServiceCommand request = Command(ServiceCommand::REQUESTDATA, 7);
  request.set_datatype(3);
  ASSERT_FALSE(Ask(port, request).error());
  const ServerResponse known = Ask(port, Command(ServiceCommand::KEEPALIVE, 7));
  EXPECT_FALSE(known.error());
  EXPECT_FALSE(known.has_errorcode());
  EXPECT_EQ(Ask(port, Command(ServiceCommand::GETREQESTEDCAPABILITIES, 7)).capabilities(), 1);
  // Silent for longer than the service waits: forgotten with its registrations.
  std::this_thread::sleep_for(3800ms);
  EXPECT_EQ(Ask(port, Command(ServiceCommand::KEEPALIVE, 7)).errorcode(),
            static_cast<int32_t>(ErrorCode::Server_HeartbeatNotRegistered));
}

TEST_F(Runtime, ATickLongerThanTheWholeCalibrationEndsIt) {
  // The tick is the client's number: the largest finite ones must end the
  // calibration like any tick past its last point, with no point computed.
  for (const float tick : {1e30f, 3.4e38f}) {
    SCOPED_TRACE(tick);
    ASSERT_FALSE(Ask(port, Command(ServiceCommand::STARTCALIBRATION)).error());
    ServiceCommand command = Command(ServiceCommand::TICKCALIBRATOR);
    command.set_ticktime(tick);
    const ServerResponse last = Ask(port, command);
    EXPECT_FALSE(last.error());
    EXPECT_TRUE(last.calibrationdata().shouldstopcalibration());
    EXPECT_EQ(last.calibrationdata().calibrationpoint().x(), 0.0);
    EXPECT_FALSE(Ask(port, Command(ServiceCommand::QUERYFULLCALIBRATION)).booldata());
  }
}

// The pose record of the runtime on `port`, read `samples` times 20 ms
// apart; none when the region cannot be mapped.
std::vector<Quor::PoseRecord> ReadPoses(int port, int samples) {
  ServiceCommand request = Command(ServiceCommand::REQUESTDATA);
  request.set_datatype(1);
  const ServerResponse reply = Ask(port, request);
  std::vector<Quor::PoseRecord> poses;
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, reply.dataaddress().c_str());
  if (mapping == nullptr) return poses;
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(Quor::PoseRecord));
  for (int i = 0; view != nullptr && i < samples; ++i) {
    if (i > 0) std::this_thread::sleep_for(20ms);
    poses.emplace_back();
    std::memcpy(&poses.back(), view, sizeof(Quor::PoseRecord));
  }
  if (view != nullptr) UnmapViewOfFile(view);
  CloseHandle(mapping);
  return poses;
}

// A still head rests at the origin looking ahead, also once tared, while its
// poses keep coming; the default head sways.
TEST_F(Runtime, AStillHeadKeepsTheRestingPoseWhileTheDefaultOneSways) {
  const int stillPort = QuorTest::FreePort();
  RuntimeProcess still(stillPort, {"--still-head"});
  EXPECT_FALSE(Ask(stillPort, Command(ServiceCommand::TAREORIENTATION)).error());
  EXPECT_FALSE(Ask(stillPort, Command(ServiceCommand::TAREPOSITION)).error());
  const auto poses = ReadPoses(stillPort, 5);
  ASSERT_EQ(poses.size(), 5u);
  for (const Quor::PoseRecord& pose : poses) {
    const Quor::PoseEntry& head = pose.entries[0];
    EXPECT_TRUE(head.valid);
    EXPECT_EQ(std::vector<float>(head.orientation, head.orientation + 4), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(std::vector<float>(head.orientation2, head.orientation2 + 4), (std::vector<float>{0, 0, 0, 1}));
    for (const float* vector : {head.position, head.vectorA, head.vectorB, head.vectorC, head.vectorD}) {
      EXPECT_EQ(std::vector<float>(vector, vector + 3), (std::vector<float>{0, 0, 0}));
    }
  }
  EXPECT_GT(poses.back().poseId, poses.front().poseId) << "poses keep coming";

  const auto swaying = ReadPoses(port, 5);
  ASSERT_EQ(swaying.size(), 5u);
  EXPECT_NE(std::memcmp(swaying.front().entries[0].orientation, swaying.back().entries[0].orientation,
                        sizeof(float[4])),
            0)
      << "the default head moves";
}

TEST(RuntimeOptions, CommandLinesAreCheckedAndKept) {
  using QuorRuntime::ParseRuntimeOptions;
  const auto options =
      ParseRuntimeOptions({"--port", "6000", "--drop-every", "4", "--still-head", "--error-code", "-3"});
  EXPECT_EQ(*options.port, 6000);
  EXPECT_EQ(options.dropEvery, 4);
  EXPECT_EQ(*options.errorCode, -3);
  EXPECT_TRUE(options.stillHead);
  EXPECT_EQ(options.serviceArguments, (std::vector<std::string>{"--port", "6000", "--drop-every", "4",
                                                                "--still-head", "--error-code", "-3"}));
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"--port"}, {"--port", "0"}, {"--port", "70000"}, {"--delay-ms", "x"}, {"--bogus"},
           {"--install", "A", "--uninstall", "B"}}) {
    EXPECT_THROW(ParseRuntimeOptions(bad), std::invalid_argument) << bad[0];
  }
}

TEST(RuntimeOptions, ValuesMayBeWrittenInline) {
  using QuorRuntime::ParseRuntimeOptions;
  const auto options = ParseRuntimeOptions({"--port=6000", "--install=QuorRuntime", "--service"});
  EXPECT_EQ(*options.port, 6000);
  EXPECT_EQ(options.install, "QuorRuntime");
  EXPECT_TRUE(options.service);
  EXPECT_EQ(options.serviceArguments, (std::vector<std::string>{"--port", "6000"})) << "kept in the split form";
  struct Bad {
    std::vector<std::string> args;
    const char* error;
  } bad[] = {
      {{"--port=x"}, "--port needs a whole number from 1 to 65535, not \"x\""},
      {{"--port="}, "--port needs a whole number from 1 to 65535, not \"\""},
      {{"--service=yes"}, "--service takes no value"},
      {{"--bogus=1"}, "unknown option \"--bogus=1\" (see --help)"},
  };
  for (const Bad& b : bad) {
    try {
      ParseRuntimeOptions(b.args);
      ADD_FAILURE() << b.args[0] << " was accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), b.error);
    }
  }
}

}  // namespace
