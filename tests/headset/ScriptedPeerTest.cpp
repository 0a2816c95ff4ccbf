// The headset client against a scripted runtime whose exact replies and
// regions the tests decide, and against no runtime at all.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "headset/ClientHeadset.h"
#include "headset/RunningHeartbeats.h"
#include "ipc/contracts/RuntimeRecords.h"
#include "ipc/SyncSignal.h"
#include "tests/headset/ScriptedRuntime.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace std::chrono_literals;
using Quor::ClientHeadset;
using Quor::DataType;
using Quor::ServerResponse;
using Quor::ServiceCommand;
using QuorHeadsetTest::ScriptedRuntime;
using QuorHeadsetTest::TestRegion;
using QuorPublic::ErrorCode;
using QuorTest::LogCapture;

// Capability bits, to be combined with |. They are not data type numbers: orientation is 2 here,
// but travels as type 1 in a REQUESTDATA command.
constexpr int kOrientation = 2, kGaze = 1, kPosition = 4;

// Must run before ClientHeadset::make(), as each test here does, so that the client finds the port
// of its own test's peer.
void UsePort(int port) {
  QuorTest::WriteConfig("RUNTIME_IPC_PORT=" + std::to_string(port) + "\nAUTOSTART_SERVICE=false\n");
}

// Waits until `condition` holds, at most `timeout`.
template <class F>
bool Eventually(F condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(20ms);
  }
  // One last look after the deadline: a condition that came true during the final sleep still
  // counts. The condition runs repeatedly and its own duration is not limited, so a slow one can
  // overrun the timeout.
  return condition();
}

Quor::PoseRecord SomePose(uint64_t id) {
  Quor::PoseRecord record{};
  record.poseId = id;
  // The same for every identifier, so records are told apart by poseId alone.
  record.poseTimestamp = 99;
  Quor::PoseEntry& headset = record.entries[0];
  const float orientation[4] = {0, 0, 0.6f, 0.8f};
  std::memcpy(headset.orientation, orientation, sizeof orientation);
  std::memcpy(headset.orientation2, orientation, sizeof orientation);
  headset.position[0] = 1;
  headset.position[1] = 2;
  headset.position[2] = 3;
  headset.vectorA[0] = 7;
  headset.standingHeightSource = 0.5f;
  // Only entry 0 is marked valid; the other entries stay zero, which the reads by index rely on.
  headset.valid = true;
  return record;
}

// A scripted runtime with a region for each of the common types.
class Scripted : public ::testing::Test {
 protected:
  void SetUp() override {
    peer.setAddress(DataType::HeadsetState, state.name());
    peer.setAddress(DataType::Orientation, orientation.name());
    peer.setAddress(DataType::Position, position.name());
    peer.setAddress(DataType::Gaze, gaze.name());
    peer.setAddress(DataType::Metrics, metrics.name());
    // Only the orientation region gets a record here. A test that reads another region writes that
    // one itself, before the read.
    orientation.write(SomePose(42));
    UsePort(peer.port());
    client = ClientHeadset::make();
    ASSERT_TRUE(client);
    ASSERT_TRUE(peer.waitForConnection(10s)) << "the client never connected";
  }

  // What the scripts read: members declared before the peer, so they outlive
  // its thread (the client's last STOPDATA runs scripts too).
  std::atomic<bool> flag{false};
  std::atomic<int> number{0};
  ScriptedRuntime peer;
  TestRegion state{DataType::HeadsetState};
  TestRegion orientation{DataType::Orientation};
  TestRegion position{DataType::Position};
  TestRegion gaze{DataType::Gaze};
  TestRegion metrics{DataType::Metrics};
  // Declared last and so destroyed first: the commands it sends while closing still reach a
  // running peer, and its regions still exist.
  std::unique_ptr<ClientHeadset> client;
};

// Collects the types asked for since the last clear(). Being a set, it merges repeated requests
// and drops their order.
std::set<int> RequestedTypes(ScriptedRuntime& peer) {
  std::set<int> types;
  for (const auto& command : peer.commands()) {
    if (command.op() == ServiceCommand::REQUESTDATA) types.insert(command.datatype());
  }
  return types;
}

TEST_F(Scripted, InitialiseRegistersTheKnownCapabilitiesOnceAndCarriesTheFlags) {
  client->SetNeedsDirectScreenAccess(true);
  // Bits 8 and 64 name nothing the client registers: 2 | 8 | 64 leads to requests for types 0 and
  // 1 only. Type 1 is orientation; type 0, the headset state, is requested without a capability
  // bit of its own.
  ASSERT_EQ(client->Initialise(kOrientation | 8 | 64, true), ErrorCode::None);
  EXPECT_EQ(RequestedTypes(peer), (std::set<int>{0, 1}));
  // Checks every command sent so far, not just the data requests, since the process identity and
  // both flags must travel with each of them.
  for (const auto& command : peer.commands()) {
    EXPECT_EQ(command.protocolversion(), 18);
    EXPECT_EQ(command.processid(), GetCurrentProcessId());
    EXPECT_TRUE(command.isinternal());
    EXPECT_TRUE(command.needsdirectscreenaccess());
  }
  // Emptied so that the next check sees the second Initialise alone: it must fail before sending
  // anything and must not register gaze.
  peer.clear();
  EXPECT_EQ(client->Initialise(kGaze), ErrorCode::API_InitAlreadyCalled);
  EXPECT_TRUE(peer.commands().empty());
  EXPECT_FALSE(client->HasRegistration(DataType::Gaze));

  // Drops the records logged so far, so that the count below covers only the call that follows.
  // The other tests use collect() before a count in the same way.
  LogCapture::instance().collect();
  client->SetNeedsDirectScreenAccess(false);
  EXPECT_EQ(LogCapture::instance().count("SetNeedsDirectScreenAccess can only be used before Initialise", 'E'), 1);
  client->AddRegistration(DataType::Gaze);
  const auto commands = peer.commands();
  // An ASSERT, because back() on an empty vector is undefined.
  ASSERT_FALSE(commands.empty());
  EXPECT_TRUE(commands.back().needsdirectscreenaccess()) << "the flag set before Initialise stays";
}

TEST_F(Scripted, ErrorFlagAndErrorCodeMapToResults) {
  // Covers the combinations of flag and code. Flag with code 0 is success for the tare but
  // UnknownError for the calibration; the flag without a code becomes Server_General; code 2006
  // without the flag still decides the result, Hardware_Disconnected. Leaving a field unset is
  // therefore not the same as setting it to 0.
  peer.setScript([](const ServiceCommand& command, ServerResponse& reply) {
    switch (command.op()) {
      case ServiceCommand::TAREORIENTATION:
      case ServiceCommand::STARTFULLCALIBRATION:
        reply.set_error(true);
        reply.set_errorcode(0);
        break;
      case ServiceCommand::TAREPOSITION:
        reply.set_error(true);
        break;
      case ServiceCommand::TURNONEYELEDS:
        reply.set_errorcode(2006);
        break;
      default:
        break;
    }
  });
  ASSERT_EQ(client->Initialise(kOrientation), ErrorCode::None);
  LogCapture::instance().collect();
  EXPECT_EQ(client->TareOrientationSensor(), ErrorCode::None);
  EXPECT_EQ(client->TarePositionSensors(), ErrorCode::Server_General);
  EXPECT_EQ(client->turnOnEyeLEDs(), ErrorCode::Hardware_Disconnected);
  EXPECT_EQ(client->StartFullCalibration(false), ErrorCode::UnknownError);
  EXPECT_EQ(LogCapture::instance().count("StartFullCalibration: true", 'E'), 1);
}

TEST_F(Scripted, AReplyWithoutAddressLeavesTheTypeUnheldUntilTheForcedPass) {
  // Another name for the fixture's member, not a local variable: the script runs on the peer's
  // thread and again while the client closes, after this function's locals are gone.
  std::atomic<bool>& withhold = flag;
  withhold = true;
  peer.setScript([this](const ServiceCommand& command, ServerResponse& reply) {
    if (flag && command.op() == ServiceCommand::REQUESTDATA && command.datatype() == 1) reply.clear_dataaddress();
  });
  LogCapture::instance().collect();
  ASSERT_EQ(client->Initialise(kOrientation), ErrorCode::None);
  EXPECT_EQ(LogCapture::instance().count(
                "Unable to add registration: DataType::Orientation: server returned no data address", 'W'),
            1);
  Pose pose;
  // The type is wanted but has no region, so the answer is Connect_NotConnected. API_NotRegistered
  // would mean that nobody asked for it.
  EXPECT_EQ(client->GetHmdPose(&pose), ErrorCode::Connect_NotConnected);
  EXPECT_TRUE(client->HasRegistration(DataType::Orientation));
  withhold = false;
  // Nothing here calls AddRegistration again. The client itself has to repeat the request, and the
  // seven seconds leave room for its next forced pass.
  EXPECT_TRUE(Eventually([&] { return client->GetHmdPose(&pose) == ErrorCode::None; }, 7000ms));
  EXPECT_EQ(pose.frameId, 42u);
}

TEST_F(Scripted, AMovedAddressSwitchesRegions) {
  ASSERT_EQ(client->Initialise(kOrientation), ErrorCode::None);
  Pose pose;
  ASSERT_EQ(client->GetHmdPose(&pose), ErrorCode::None);
  EXPECT_EQ(pose.frameId, 42u);
  // The forced registration pass finds the move: a dozen exchanges, each
  // within the command time-out. When one of them comes too late (a loaded
  // machine), the client takes the runtime as lost, drops its regions and
  // opens the new one afresh, without a move; that pass shows nothing of the
  // move, and the region moves once more for the next pass.
  std::vector<std::unique_ptr<TestRegion>> moves;
  std::string from = orientation.name();
  // Each attempt has its own frame number, so a read that returns it can only come from the newest
  // region. Frames 43, 44 and 45 are the three attempts.
  for (uint64_t frame = 43;; ++frame) {
    moves.push_back(std::make_unique<TestRegion>(DataType::Orientation));
    TestRegion& moved = *moves.back();
    moved.write(SomePose(frame));
    LogCapture::instance().collect();
    // Taken before the address changes, so a reconnection at any point of the pass shows as a
    // difference.
    const int connections = peer.connections();
    peer.setAddress(DataType::Orientation, moved.name());
    ASSERT_TRUE(
        Eventually([&] { return client->GetHmdPose(&pose) == ErrorCode::None && pose.frameId == frame; }, 7000ms));
    // After a reconnection the client already holds this region, so the next move starts from it:
    // if frame 43 was lost, the log must name region 43 as the origin and region 44 as the target.
    // At frame 45 there is no further attempt and the expectations below report the loss.
    if (peer.connections() != connections && frame < 45) {
      from = moved.name();
      continue;
    }
    EXPECT_EQ(peer.connections(), connections) << "three passes in a row lost an exchange";
    EXPECT_EQ(LogCapture::instance().count("mem addr for DataType::Orientation moved from " + from + " to " + moved.name(), 'D'),
              1);
    break;
  }
}

TEST_F(Scripted, AMessageRegistrationFailsAloneAtOpenTime) {
  TestRegion message(DataType::Metrics);  // any region: the client must not get as far as mapping it
  peer.setAddress(DataType::Message, message.name());
  ASSERT_EQ(client->Initialise(kOrientation), ErrorCode::None);
  LogCapture::instance().collect();
  // The call reports nothing itself, so the failure has to be found in the log.
  client->AddRegistration(DataType::Message);
  const auto records = LogCapture::instance().collect();
  int failures = 0;
  for (const auto& record : records) {
    // Each matching record adds 1. The first text must open the message (position 0), the second
    // may stand anywhere after it, so the cause is checked together with the type it belongs to.
    failures += record.level == 'W' &&
                record.text.find("Unable to add registration: DataType::Message: ") == 0 &&
                record.text.find("GetStorageSize unhandled: DataType::Message") != std::string::npos;
  }
  EXPECT_EQ(failures, 1);
  Pose pose;
  // The failed registration must not take the orientation region with it.
  EXPECT_EQ(client->GetHmdPose(&pose), ErrorCode::None);
}

TEST_F(Scripted, PoseReadsClearWhatIsNotWantedAndCheckTheEntry) {
  ASSERT_EQ(client->Initialise(kOrientation), ErrorCode::None);
  Pose pose;
  ASSERT_EQ(client->GetHmdPose(&pose), ErrorCode::None);
  EXPECT_EQ(pose.frameId, 42u);
  EXPECT_EQ(pose.timestamp, 99u);
  EXPECT_FLOAT_EQ(pose.orientation[3], 0.8f);
  EXPECT_FLOAT_EQ(pose.vectorA[0], 7);
  // Only orientation is wanted: the position reads as zero, the standing
  // position as the offsets (defaults 0, 1, 0) over that.
  EXPECT_EQ(pose.position[0], 0);
  EXPECT_EQ(pose.position[2], 0);
  EXPECT_FLOAT_EQ(pose.standingPosition[0], 0);
  // The default offset 1 plus the record's standing source 0.5, over a position cleared to 0.
  EXPECT_FLOAT_EQ(pose.standingPosition[1], 1.5f);
  EXPECT_FLOAT_EQ(pose.standingPosition[2], 0);
  // Both an index of 3 and the entry at 1 that is not valid give the same code; a caller cannot
  // tell the two cases apart.
  EXPECT_EQ(client->GetPoseByIndex(3, &pose), ErrorCode::Position_ObjectNotTracked);
  EXPECT_EQ(client->GetPoseByIndex(1, &pose), ErrorCode::Position_ObjectNotTracked) << "entry 1 is not valid";
  EXPECT_EQ(client->GetHmdPose(nullptr), ErrorCode::API_NullOutPointersOnly);

  // Written before the registration, so the first read that turns to this region already finds
  // frame 50 there.
  position.write(SomePose(50));
  client->AddRegistration(DataType::Position);
  ASSERT_EQ(client->GetHmdPose(&pose), ErrorCode::None);
  EXPECT_EQ(pose.frameId, 50u) << "the position region is read first";
  EXPECT_FLOAT_EQ(pose.position[1], 2);
  EXPECT_FLOAT_EQ(pose.standingPosition[2], 3);

  // A good record apart from its error field: the error alone must decide the result, and it is
  // passed on unchanged.
  Quor::PoseRecord failing = SomePose(51);
  failing.error = static_cast<int32_t>(ErrorCode::Hardware_IMUFault);
  position.write(failing);
  EXPECT_EQ(client->GetHmdPose(&pose), ErrorCode::Hardware_IMUFault);
}

// A flag of the shared records is a byte the service writes: any non-zero
// value is set. Bytes like 2 or 0xFF (a service of another build, a damaged
// region) must read as set, not as whatever an invalid bool gives.
TEST_F(Scripted, FlagBytesOtherThanOneReadAsSet) {
  ASSERT_EQ(client->Initialise(kOrientation | kGaze | kPosition), ErrorCode::None);
  // The flags are written as raw bytes because a bool cannot hold values such as 2; assigning them
  // through the record would turn each into 1.
  std::byte* bytes = state.data();
  // Everything else is zero, so an answer of true can only come from the bytes set below.
  std::memset(bytes, 0, sizeof(Quor::HeadsetStateRecord));
  // The update times lie 10 behind the record's own clock, which counts as fresh, so staleness
  // cannot make a query answer false.
  const int64_t now = 1000, recent = 990;
  std::memcpy(bytes + 8, &now, sizeof now);
  std::memcpy(bytes + 104, &recent, sizeof recent);
  std::memcpy(bytes + 136, &recent, sizeof recent);
  const int flagOffsets[] = {37, 38, 39, 40, 41, 42, 96, 97, 98, 128, 129};
  int value = 0;
  // The values alternate, starting with 0x02: offset 37 gets 0x02, 38 gets 0xFF, 39 gets 0x02
  // again. One has only its low bit clear, the other has all bits set.
  for (int offset : flagOffsets) bytes[offset] = std::byte{static_cast<unsigned char>(value++ % 2 ? 0xFF : 0x02)};
  bytes[52] = std::byte{0x04};  // too-old headset

  using Query = ErrorCode (ClientHeadset::*)(bool*);
  const struct {
    const char* what;
    Query query;
  } queries[] = {{"hardware ready", &ClientHeadset::IsHardwareReady},
                 {"motion ready", &ClientHeadset::IsMotionReady},
                 {"eye tracking enabled", &ClientHeadset::IsEyeTrackingEnabled},
                 {"eye tracking calibrated", &ClientHeadset::IsEyeTrackingCalibrated},
                 {"eye tracking ready", &ClientHeadset::IsEyeTrackingReady},
                 {"position ready", &ClientHeadset::IsPositionReady}};
  for (const auto& q : queries) {
    // Starts as false, so a query that returns None without writing its answer fails as well.
    bool answer = false;
    // Called through get(), because unique_ptr has no ->* operator.
    EXPECT_EQ((client.get()->*q.query)(&answer), ErrorCode::None) << q.what;
    EXPECT_TRUE(answer) << q.what;
  }
  EXPECT_TRUE(client->GetHeadsetStateFlag());
  EXPECT_TRUE(client->IsEyeTrackingActive());
  QuorPublic::SoftwareVersions versions{};
  client->GetSoftwareVersions(&versions);
  // Looks at the byte itself: a copied 0x04 would also pass as true, but must arrive in the public
  // structure as exactly 1.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&versions)[40], 1) << "the too-old flag is written as 1";
  QuorPublic::SystemHealth health{};
  ASSERT_EQ(client->GetSystemHealth(&health, false), ErrorCode::None);
  // The 0x04 byte set above must count as too old here too, though it is neither 0 nor 1.
  EXPECT_EQ(health.headsetError, static_cast<int32_t>(ErrorCode::Hardware_WrongFirmwareVersion));
  EXPECT_EQ(health.eyeStatus, 1);
  EXPECT_EQ(health.positionStatus, 1);

  position.write(SomePose(60));  // read before the orientation region
  // Set after write(), which would otherwise restore the plain true. The offset is 84 for the
  // start of the entry plus 189 for the flag within it, so byte 273 of the record.
  position.data()[84 + 189] = std::byte{0x80};  // the headset entry's valid flag
  Pose pose;
  EXPECT_EQ(client->GetHmdPose(&pose), ErrorCode::None);
  EXPECT_EQ(pose.frameId, 60u);
}

// The firmware comes from a headset state the service vouches for: a state
// record carrying an error is a failed read, whose code is the result.
TEST_F(Scripted, SoftwareVersionsTakeTheFirmwareOnlyFromAValidState) {
  ASSERT_EQ(client->Initialise(kOrientation), ErrorCode::None);
  Quor::HeadsetStateRecord record{};
  record.firmwareVersion = 0x311;
  record.tooOldHeadset = 1;
  state.write(record);
  QuorPublic::SoftwareVersions versions{};
  ASSERT_EQ(client->GetSoftwareVersions(&versions), ErrorCode::None);
  EXPECT_EQ(versions.firmware, 0x311);
  EXPECT_TRUE(versions.tooOldHeadset);

  // The record keeps its firmware 0x311 and its flag; only the error is new. The -1 and the false
  // below therefore show that the client discards those fields, not that they were absent.
  record.error = static_cast<int32_t>(ErrorCode::Hardware_Disconnected);
  state.write(record);
  EXPECT_EQ(client->GetSoftwareVersions(&versions), ErrorCode::Hardware_Disconnected);
  EXPECT_EQ(versions.firmware, -1);
  EXPECT_FALSE(versions.tooOldHeadset);
  // 0 stands for an answering runtime that gave no version; without a runtime the same field is
  // -1, as the last test of this file checks.
  EXPECT_EQ(versions.runtimeMajor, 0) << "the runtime answered";
}

TEST_F(Scripted, GazeReadsPickTheEyeAndCheckTheirOutputs) {
  Quor::GazeRecord record{};
  // The two eyes differ in sign, so the value alone tells which entry was read.
  record.eyes[0].gaze[0] = 0.1f;
  record.eyes[1].gaze[0] = -0.1f;
  record.eyes[1].flags = Quor::kEyeClosed;
  record.eyes[1].eyePair[7] = 9;
  record.timestamp = 7;
  record.frameId = 3;
  record.convergenceFlags = 1;
  record.gazeBlock[0] = 5;
  gaze.write(record);
  ASSERT_EQ(client->Initialise(kOrientation), ErrorCode::None);
  // An impossible result, so that a call which leaves it untouched is noticed.
  int eyes = -1;
  EXPECT_EQ(client->CheckEyesTracked(&eyes), ErrorCode::None);
  EXPECT_EQ(eyes, 3) << "without a gaze registration too";
  QuorPublic::GazeVector vectors[2];
  EXPECT_EQ(client->GetGazeVector(1, vectors), ErrorCode::API_NotRegistered);
  // Without a gaze registration the call has no error to return and hands out a default block
  // instead: a float 1 at byte 32 and 150 at byte 40. The float is copied out because the block is
  // plain bytes.
  const QuorPublic::GazeBlock fallback = client->GetGazeBlock();
  float one;
  std::memcpy(&one, fallback.bytes + 32, sizeof one);
  EXPECT_EQ(one, 1.0f);
  EXPECT_EQ(fallback.bytes[40], 150);

  client->AddRegistration(DataType::Gaze);
  // 5 is accepted and falls back to the left eye, while 3 is refused further down. Only 2 picks
  // the right eye.
  EXPECT_EQ(client->GetGazeVector(5, &vectors[0]), ErrorCode::None);
  EXPECT_FLOAT_EQ(vectors[0].vector[0], 0.1f) << "any eye but 2 reads the left one";
  // The record's 7 is multiplied by 1000 on its way out.
  EXPECT_EQ(vectors[0].timestamp, 7000u);
  EXPECT_EQ(vectors[0].frameId, 3u);
  EXPECT_EQ(client->GetGazeVector(2, &vectors[0]), ErrorCode::None);
  EXPECT_FLOAT_EQ(vectors[0].vector[0], -0.1f);
  EXPECT_EQ(client->GetGazeVector(3, &vectors[0]), ErrorCode::API_InvalidEnumValue);
  auto* bytes = reinterpret_cast<unsigned char*>(vectors);
  // The second pointer starts 16 bytes into the first vector, so the two outputs share memory
  // although the pointers differ. The array of two gives the shifted pointer room.
  EXPECT_EQ(client->GetGazeVectors(vectors, reinterpret_cast<QuorPublic::GazeVector*>(bytes + 16)),
            ErrorCode::API_OverlappingOutPointers);
  EXPECT_EQ(client->GetGazeVectors(nullptr, nullptr), ErrorCode::API_NullOutPointersOnly);
  EXPECT_EQ(client->CheckEyesClosed(&eyes), ErrorCode::None);
  // A mask: only entry 1 carries the closed flag, which gives 2. Both eyes tracked gave 3 above.
  EXPECT_EQ(eyes, 2);
  QuorPublic::EyePair pair;
  // One null output is allowed as long as the other is given; two nulls are an error, as just
  // checked for the vectors.
  EXPECT_EQ(client->GetEyePairs(nullptr, &pair), ErrorCode::None);
  EXPECT_EQ(pair.bytes[7], 9);
  QuorPublic::GazeConvergence convergence;
  EXPECT_EQ(client->GetGazeConvergence(&convergence), ErrorCode::None);
  EXPECT_EQ(convergence.flag, 1);
  // With the registration in place the block comes from the record, so its 5 replaces the default.
  EXPECT_EQ(client->GetGazeBlock().bytes[0], 5);
}

TEST_F(Scripted, MetricsGiveIodAndProjections) {
  Quor::MetricsRecord record{};
  // Symmetric edges one unit from the axis, so the scales are 2 / (1 - (-1)) = 1 and the
  // off-centre terms vanish.
  const float raw[4] = {-1, 1, 1, -1};
  std::memcpy(record.leftRaw, raw, sizeof raw);
  std::memcpy(record.rightRaw, raw, sizeof raw);
  record.rightEyeToHead[12] = 0.032f;
  metrics.write(record);
  ASSERT_EQ(client->Initialise(kOrientation), ErrorCode::None);
  QuorPublic::Matrix4 left, right;
  ASSERT_EQ(client->GetProjectionMatricesRH(1, 3, &left, &right), ErrorCode::None);
  EXPECT_TRUE(client->HasRegistration(DataType::Metrics)) << "the first metrics call registers the type";
  // For near 1 and far 3: element 10 is -(3 + 1) / (3 - 1) = -2, element 14 is -2 * 3 * 1 / (3 -
  // 1) = -3, and element 11 is -1 for the right-handed view. The left-handed matrix below turns
  // the signs of 10 and 11.
  const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0};
  for (int i = 0; i < 16; ++i) {
    EXPECT_FLOAT_EQ(left.m[i], expected[i]) << "m" << i;
    EXPECT_FLOAT_EQ(right.m[i], expected[i]) << "m" << i;
  }
  ASSERT_EQ(client->GetProjectionMatricesLH(1, 3, &left, nullptr), ErrorCode::None);
  EXPECT_FLOAT_EQ(left.m[10], 2);
  EXPECT_FLOAT_EQ(left.m[11], 1);
  // The same pointer twice counts as overlapping, since one matrix would overwrite the other.
  EXPECT_EQ(client->GetProjectionMatricesRH(1, 3, &left, &left), ErrorCode::API_OverlappingOutPointers);
  float iod = 0;
  EXPECT_EQ(client->GetIOD(&iod), ErrorCode::None);
  // Twice the 0.032 stored for the right eye.
  EXPECT_FLOAT_EQ(iod, 0.064f);
}

// The image record: stamps at both ends, an error field and a byte count.
void WriteImage(TestRegion& region, uint64_t head, uint64_t tail, int32_t error, uint32_t count) {
  Quor::ImageHeader header{};
  header.frameStamp = head;
  header.error = error;
  header.byteCount = count;
  // Copies only the header, up to where the image bytes begin; those are left as they were. The
  // second stamp goes to the start of the trailer, counted back from the region's end, so its
  // place depends on the region's size and not on the byte count.
  std::memcpy(region.data(), &header, Quor::kImageDataOffset);
  std::memcpy(region.data() + region.size() - Quor::kImageTrailerSize, &tail, sizeof tail);
}

TEST_F(Scripted, ImagesAreReadOnlyWhenTheirStampsAgree) {
  TestRegion eye(DataType::EyeImage);
  peer.setAddress(DataType::EyeImage, eye.name());
  ASSERT_EQ(client->Initialise(kOrientation), ErrorCode::None);
  QuorPublic::ImageData image{};
  EXPECT_EQ(client->GetEyeImageData(&image), ErrorCode::API_NotRegistered);
  // Asks for the eye images; they are not part of what Initialise registered, hence the refusal
  // just before.
  ASSERT_EQ(client->RegisterResearchCapabilities(1), ErrorCode::None);
  struct Case {
    uint64_t head, tail;
    int32_t error;
    ErrorCode result;
  } cases[] = {
      {1, 2, 0, ErrorCode::Data_UnreadableNotFound},  // torn on every copy
      {5, 5, 2002, ErrorCode::Hardware_CameraFault},
      {5, 5, 0, ErrorCode::None},
  };
  for (const Case& c : cases) {
    WriteImage(eye, c.head, c.tail, c.error, 1000);
    EXPECT_EQ(client->GetEyeImageData(&image), c.result) << c.head << "/" << c.tail;
  }
  // The stamp 5 multiplied by 1000, like the gaze timestamp.
  EXPECT_EQ(image.timestamp, 5000u);
  EXPECT_EQ(image.kind, 0);
  EXPECT_EQ(image.byteCount, 1000u);
  // Changes one image byte and neither stamp, so the record still counts as whole and the next
  // read must return the new byte.
  eye.data()[Quor::kImageDataOffset] = std::byte{0x5A};
  ASSERT_EQ(client->GetEyeImageData(&image), ErrorCode::None);
  EXPECT_EQ(image.data[0], 0x5A);
}

// A writer may renew either stamp first. Frames follow each other closely
// under reads, each with every image byte set to its stamp: an image accepted
// as whole must show one frame, whichever the order.
TEST_F(Scripted, AnImageIsAcceptedWholeWhicheverStampTheWriterRenewsFirst) {
  TestRegion eye(DataType::EyeImage);
  peer.setAddress(DataType::EyeImage, eye.name());
  ASSERT_EQ(client->Initialise(kOrientation), ErrorCode::None);
  ASSERT_EQ(client->RegisterResearchCapabilities(1), ErrorCode::None);
  std::byte* const head = eye.data();
  std::byte* const tail = eye.data() + eye.size() - Quor::kImageTrailerSize;
  std::byte* const rows = eye.data() + Quor::kImageDataOffset;
  // All the room between header and trailer. The byte count is set to it, so the last byte checked
  // below lies directly before the second stamp.
  const size_t rowBytes = eye.size() - Quor::kImageDataOffset - Quor::kImageTrailerSize;
  WriteImage(eye, 1, 1, 0, static_cast<uint32_t>(rowBytes));
  // Makes the starting frame consistent too: a read before the writer's first frame finds stamp 1
  // over bytes of 1.
  std::memset(rows, 1, rowBytes);
  // The first stamp by an exchange, which keeps the rows after it; the
  // second by a release store, which keeps them before it.
  auto first = [](std::byte* where, uint64_t value) {
    std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(where)).exchange(value, std::memory_order_acq_rel);
  };
  auto last = [](std::byte* where, uint64_t value) {
    std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(where)).store(value, std::memory_order_release);
  };
  for (const bool headFirst : {true, false}) {
    // Shared with the writer by reference, so they must outlive it. For the same reason nothing
    // between the start of the thread and its join may leave this scope, as an ASSERT would:
    // destroying a thread that was not joined ends the process.
    std::atomic<bool> writing{true};
    std::atomic<int> wholeSeen{0};
    std::thread writer([&] {
      for (uint64_t frame = 2; writing; ++frame) {
        first(headFirst ? head : tail, frame);
        // The low byte of the stamp: frame 258 fills the rows with 2. The reader reduces the
        // timestamp in the same way, 258000 / 1000 = 258, and cut to eight bits that is 2.
        std::memset(rows, static_cast<int>(frame & 0xFF), rowBytes);
        last(headFirst ? tail : head, frame);
        std::this_thread::sleep_for(200us);  // the camera's next frame
        // After a burst of frames that tear most reads, a pause until a read
        // got through: a reader on a slow build or a loaded machine is never
        // locked out, however long its read takes.
        if (frame % 16 == 0) {
          const int seen = wholeSeen;
          while (writing && wholeSeen == seen) std::this_thread::sleep_for(200us);
        }
      }
    });
    // Reads for a second of bursts, and on until a few images were accepted;
    // the later deadline only ends a reader that never accepts one.
    int whole = 0, mixed = 0, failed = 0;
    ErrorCode lastFailure = ErrorCode::None;
    const auto start = std::chrono::steady_clock::now();
    const auto enough = start + 1000ms, deadline = start + 10s;
    // Runs for at least one second, and longer while fewer than 4 images were accepted, but no
    // longer than ten. A fast machine thus meets many torn frames and a slow one still gets its
    // images.
    for (auto now = start; (now < enough || whole < 4) && now < deadline; now = std::chrono::steady_clock::now()) {
      QuorPublic::ImageData image{};
      if (const ErrorCode read = client->GetEyeImageData(&image); read != ErrorCode::None) {
        ++failed;
        lastFailure = read;
        // Only a torn copy is retried at once: a reader spinning on a region
        // it lost would starve the heartbeat that registers it again.
        if (read != ErrorCode::Data_UnreadableNotFound) std::this_thread::sleep_for(1ms);
        continue;
      }
      ++whole;
      // The atomic counter releases the writer from its pause; the plain one belongs to this
      // thread and serves the checks.
      ++wholeSeen;
      const auto expected = static_cast<uint8_t>(image.timestamp / 1000);
      // Four places from the first to the last byte. A copy that mixes two frames shows an
      // unexpected value where the older or newer part begins before or after one of them, without
      // comparing every byte while the writer runs.
      for (size_t at : {size_t{0}, rowBytes / 3, 2 * rowBytes / 3, rowBytes - 1}) {
        if (image.data[at] != expected) {
          ++mixed;
          break;
        }
      }
    }
    // Cleared before the join, since the writer has no other reason to stop.
    writing = false;
    writer.join();
    // Guards the next check: with no accepted image, zero mixed ones would prove nothing.
    EXPECT_GT(whole, 0) << (headFirst ? "head" : "tail") << " first: " << failed << " reads failed, the last with "
                        << static_cast<int>(lastFailure) << "; the peer saw " << peer.connections() << " connections";
    EXPECT_EQ(mixed, 0) << (headFirst ? "head" : "tail") << " first: of " << whole << " copies";
  }
}

// The temporary registrations of GetSystemHealth end with the call, except
// one the application made meanwhile for itself.
TEST_F(Scripted, SystemHealthRemovesOnlyTheRegistrationsItAdded) {
  ASSERT_EQ(client->Initialise(kOrientation), ErrorCode::None);
  // Each call registers, reads and deregisters over a dozen exchanges. One
  // that comes too late (a loaded machine) costs the client every region, as
  // it must, and the client reconnects: such a round runs again.
  for (int round = 1;; ++round) {
    const int connections = peer.connections();
    client->RemoveRegistration(DataType::Gaze);  // what a round before added
    QuorPublic::SystemHealth health{};
    // The flag true makes the call add the types it lacks, here gaze and position, and wait for
    // their data.
    const ErrorCode first = client->GetSystemHealth(&health, true);
    const bool gazeAfterFirst = client->HasRegistration(DataType::Gaze);
    const bool positionAfterFirst = client->HasRegistration(DataType::Position);
    QuorPublic::GazeVector vector;
    // Read before the second thread starts. Later the application's own registration would make
    // this succeed.
    const ErrorCode unregistered = client->GetGazeVector(1, &vector);

    std::thread application([&] {
      // The registration must arrive while the call still holds its temporary one; the point of
      // the test is that the type is then in use twice and must survive the clean-up.
      std::this_thread::sleep_for(500ms);  // inside the call's wait for data
      client->AddRegistration(DataType::Gaze);
    });
    const ErrorCode second = client->GetSystemHealth(&health, true);
    // Joined before the next read, so the application's registration is complete whatever the
    // timing.
    application.join();
    const ErrorCode registered = client->GetGazeVector(1, &vector);
    constexpr ErrorCode kLost = ErrorCode::Connect_NotConnected;
    // A reconnection is also checked by count, because the client may have lost and regained its
    // regions with no call returning an error. In round 3 the test goes on to the expectations,
    // which then report the loss.
    if ((first == kLost || second == kLost || registered == kLost || peer.connections() != connections) && round < 3) {
      ASSERT_TRUE(peer.waitForConnections(connections + 1, 10s)) << "a lost exchange is followed by a reconnection";
      continue;
    }
    EXPECT_EQ(peer.connections(), connections) << "three rounds in a row lost an exchange";
    EXPECT_EQ(first, ErrorCode::None);
    EXPECT_FALSE(gazeAfterFirst);
    EXPECT_FALSE(positionAfterFirst);
    EXPECT_EQ(unregistered, ErrorCode::API_NotRegistered);
    EXPECT_EQ(second, ErrorCode::None);
    EXPECT_TRUE(client->HasRegistration(DataType::Gaze)) << "the application's registration was removed";
    EXPECT_FALSE(client->HasRegistration(DataType::Position));
    EXPECT_EQ(registered, ErrorCode::None);
    break;
  }
}

TEST_F(Scripted, ARegionTooSmallIsRefusedAtOpen) {
  // Far smaller than the record: systems round a mapping up to whole pages.
  TestRegion small(DataType::EyeImage, 8192);
  peer.setAddress(DataType::EyeImage, small.name());
  ASSERT_EQ(client->Initialise(kOrientation), ErrorCode::None);
  LogCapture::instance().collect();
  // Still returns None: that a region could not be opened shows in the log and in the later read,
  // not in this result.
  ASSERT_EQ(client->RegisterResearchCapabilities(1), ErrorCode::None);
  EXPECT_EQ(LogCapture::instance().count("Unable to add registration: DataType::EyeImage: ", 'W'), 1);
  QuorPublic::ImageData image;
  // The type stays wanted without a region, so this is Connect_NotConnected and not
  // API_NotRegistered.
  EXPECT_EQ(client->GetEyeImageData(&image), ErrorCode::Connect_NotConnected);
  Pose pose;
  EXPECT_EQ(client->GetHmdPose(&pose), ErrorCode::None) << "the other registrations stay";
}

TEST_F(Scripted, StateQueriesCheckTheirReplies) {
  std::atomic<int>& recording = number;
  recording = 2;
  peer.setScript([this](const ServiceCommand& command, ServerResponse& reply) {
    // A negative number means that the field is left unset, which is a different case from any
    // value it could hold. The playing state is fixed at 2, which is Pause there but no valid
    // recording state.
    if (command.op() == ServiceCommand::ISRECORDING && number >= 0) reply.set_intdata(number);
    if (command.op() == ServiceCommand::ISPLAYING) reply.set_intdata(2);
  });
  ASSERT_EQ(client->Initialise(kOrientation), ErrorCode::None);
  LogCapture::instance().collect();
  EXPECT_FALSE(client->getRecordingState(Quor::VideoType::Eye).has_value());
  EXPECT_EQ(LogCapture::instance().count("getRecordingState: Invalid recording state: RecordingState(2)", 'E'), 1);
  recording = -1;
  EXPECT_FALSE(client->getRecordingState(Quor::VideoType::Pos).has_value());
  EXPECT_EQ(LogCapture::instance().count("getRecordingState: Missing int data", 'E'), 1);
  recording = 1;
  // The fallback Off differs from the expected state, so an empty result fails the comparison
  // without being dereferenced.
  EXPECT_EQ(client->getRecordingState(Quor::VideoType::Eye).value_or(Quor::RecordingState::Off),
            Quor::RecordingState::Recording);
  EXPECT_EQ(client->getPlayingState(Quor::VideoType::Eye).value_or(Quor::PlayingState::Off), Quor::PlayingState::Pause);
  const auto commands = peer.commands();
  // The last command is the playing query for Eye, so 0 is that video type's number.
  EXPECT_EQ(commands.back().intdata(), 0) << "the video type travels as intData";
}

TEST_F(Scripted, EnsureCalibrationWaitsForTheServiceToStartIt) {
  std::atomic<bool>& calibrating = flag;
  peer.setScript([this](const ServiceCommand& command, ServerResponse& reply) {
    if (command.op() == ServiceCommand::QUERYFULLCALIBRATION) reply.set_booldata(flag);
  });
  ASSERT_EQ(client->Initialise(kOrientation), ErrorCode::None);
  // The wait asks the runtime again and again, each exchange within the
  // command time-out. An exchange that comes too late (a loaded machine)
  // ends the call with Connect_NotConnected, as it must, and the client
  // reconnects: such a round shows nothing of the wait, and runs again.
  for (int round = 1;; ++round) {
    const int connections = peer.connections();
    calibrating = false;
    peer.clear();
    LogCapture::instance().collect();
    // This build waits half a second, not 60 s, for the calibration to start.
    const ErrorCode never = client->EnsureEyeTrackingCalibration();
    // Both counts are taken before clear(), which prepares the log of commands for the second
    // call.
    const int starts = peer.count(ServiceCommand::STARTFULLCALIBRATION);
    const int queries = peer.count(ServiceCommand::QUERYFULLCALIBRATION);
    peer.clear();
    // From here a calibration is already running, so the second call needs a single query and must
    // not start another.
    calibrating = true;
    const ErrorCode started = client->EnsureEyeTrackingCalibration();
    if (never == ErrorCode::Connect_NotConnected || started == ErrorCode::Connect_NotConnected) {
      ASSERT_TRUE(peer.waitForConnections(connections + 1, 10s)) << "a lost exchange is followed by a reconnection";
      ASSERT_LT(round, 3) << "three rounds in a row lost an exchange";
      continue;
    }
    EXPECT_EQ(never, ErrorCode::Server_General);
    EXPECT_EQ(LogCapture::instance().count("EnsureEyeTrackingCalibration: IsCalibrating() never became true", 'E'), 1);
    EXPECT_EQ(starts, 1);
    // A low bound on purpose: half a second allows hundreds of queries, but a loaded machine gets
    // through far fewer.
    EXPECT_GT(queries, 10) << "asked again every millisecond";
    EXPECT_EQ(started, ErrorCode::None);
    EXPECT_EQ(peer.count(ServiceCommand::QUERYFULLCALIBRATION), 1);
    EXPECT_EQ(peer.count(ServiceCommand::STARTFULLCALIBRATION), 0);
    break;
  }
}

TEST_F(Scripted, HardwareTextsAreCutAndKeepSevenBitCharacters) {
  peer.setScript([](const ServiceCommand& command, ServerResponse& reply) {
    if (command.op() != ServiceCommand::GETHEADSETHARDWAREINFO) return;
    auto* info = reply.mutable_headsethardwareinfo();
    // Longer than the field, so it is cut to 255 characters plus the terminating zero.
    info->set_serialnumber(std::string(300, 'S'));
    // The two bytes after "Qu" form one UTF-8 character. Both lie above 0x7F and are dropped,
    // which leaves "Qur" and no substitute in the gap.
    info->set_manufacturer("Qu\xC3\xB6r");
    info->set_modelname("");
  });
  ASSERT_EQ(client->Initialise(kOrientation), ErrorCode::None);
  QuorPublic::HardwareInfo info;
  // Filled with a visible character, so a missing terminator or an unwritten byte cannot pass for
  // a zero.
  std::memset(&info, 'x', sizeof info);
  ASSERT_EQ(client->GetHardwareInfo(&info), ErrorCode::None);
  EXPECT_EQ(std::strlen(info.serialNumber), 255u);
  EXPECT_STREQ(info.manufacturer, "Qur");
  EXPECT_STREQ(info.modelName, "");
  // The last byte of an empty text was 'x' before the call, so a terminator written at the front
  // alone would not be enough.
  EXPECT_EQ(info.modelName[255], 0);
}

TEST_F(Scripted, WaitForEyeFrameOpensTheNamedSignalOnce) {
  // The process number keeps test runs that happen side by side from sharing one signal.
  const std::string name = "QuorHeadsetTest-eye-" + std::to_string(GetCurrentProcessId());
  Quor::SyncSignal event = Quor::CreateSyncSignal(name);
  // The name is copied into the script, which can still run while the client closes, when the
  // local signal is gone.
  peer.setScript([location = event.name()](const ServiceCommand& command, ServerResponse& reply) {
    if (command.op() == ServiceCommand::GETEYEFRAMESYNCLOCATION) reply.set_stringdata(location);
  });
  ASSERT_EQ(client->Initialise(kOrientation), ErrorCode::None);
  EXPECT_EQ(client->WaitForEyeFrame(), ErrorCode::API_NotRegistered);
  // The missing registration is noticed before the runtime is asked for the signal's name.
  EXPECT_EQ(peer.count(ServiceCommand::GETEYEFRAMESYNCLOCATION), 0);
  client->AddRegistration(DataType::Gaze);
  EXPECT_EQ(client->WaitForEyeFrame(), ErrorCode::API_Timeout);
  // Signals from another thread because the wait blocks this one. The 50 ms let the wait begin
  // first.
  std::thread setter([&] {
    std::this_thread::sleep_for(50ms);
    event.signal();
  });
  EXPECT_EQ(client->WaitForEyeFrame(), ErrorCode::None);
  setter.join();
  // Two waits got as far as the signal, yet its name was requested once: the first wait opened it,
  // and its time-out did not discard it.
  EXPECT_EQ(peer.count(ServiceCommand::GETEYEFRAMESYNCLOCATION), 1);
}

TEST_F(Scripted, SystemHealthSummarisesTheRecords) {
  ASSERT_EQ(client->Initialise(kOrientation | kGaze | kPosition), ErrorCode::None);
  // A healthy state on the record's own clock: at 1000 the eyes were updated 100 ago and the
  // position 10 ago.
  auto good = [] {
    Quor::HeadsetStateRecord s{};
    s.orientationFlag = s.eyeFlag1 = s.eyeFlag2 = s.eyeTrackingCalibrated = true;
    s.positionFlag1 = s.positionFlag2 = true;
    s.now = 1000;
    s.lastEyeUpdate = 900;
    s.lastPositionUpdate = 990;
    return s;
  };
  struct Case {
    const char* what;
    // Lambdas without captures convert to this plain function pointer, so each row can carry its
    // own change to the three records.
    void (*change)(Quor::HeadsetStateRecord&, Quor::GazeRecord&, Quor::PoseRecord&);
    // headset status, error, position status, error, eye status, error, position hardware, eye hardware
    // (a hardware status stays 0 when its data failed)
    int32_t expected[8];
  } cases[] = {
      {"all good", [](auto&, auto&, auto&) {}, {1, 0, 1, 0, 1, 0, 1, 1}},
      {"stale eyes", [](auto& s, auto&, auto&) { s.lastEyeUpdate = 400; }, {1, 0, 1, 0, 3, 0, 1, 1}},
      {"uncalibrated", [](auto& s, auto&, auto&) { s.eyeTrackingCalibrated = false; }, {1, 0, 1, 0, 2, 0, 1, 1}},
      {"stale and uncalibrated",
       [](auto& s, auto&, auto&) { s.lastEyeUpdate = 400, s.eyeTrackingCalibrated = false; },
       {1, 0, 1, 0, 3, 0, 1, 1}},
      {"no orientation",
       [](auto& s, auto&, auto&) { s.orientationFlag = s.eyeFlag1 = s.eyeFlag2 = false; },
       {4, 0, 1, 0, 4, 0, 1, 4}},
      {"old firmware", [](auto& s, auto&, auto&) { s.tooOldHeadset = true; }, {5, 2007, 1, 0, 1, 0, 1, 1}},
      {"position never seen",
       [](auto& s, auto&, auto&) { s.positionFlag1 = false, s.lastPositionUpdate = 0; },
       {1, 0, 0, 0, 1, 0, 1, 1}},
      {"position lost", [](auto& s, auto&, auto&) { s.positionFlag1 = false; }, {1, 0, 4, 0, 1, 0, 1, 1}},
      {"position stale", [](auto& s, auto&, auto&) { s.lastPositionUpdate = 100; }, {1, 0, 3, 0, 1, 0, 1, 1}},
      {"gaze error", [](auto&, auto& g, auto&) { g.error = 6002; }, {1, 0, 1, 0, 5, 6002, 1, 0}},
      {"no camera", [](auto&, auto&, auto& p) { p.error = 5009; }, {1, 0, 4, 0, 1, 0, 0, 1}},
      {"pose error", [](auto&, auto&, auto& p) { p.error = 2003; }, {1, 0, 5, 2003, 1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so no change carries over into the next.
    Quor::HeadsetStateRecord s = good();
    Quor::GazeRecord g{};
    Quor::PoseRecord p = SomePose(1);
    c.change(s, g, p);
    state.write(s);
    gaze.write(g);
    position.write(p);
    QuorPublic::SystemHealth health;
    ASSERT_EQ(client->GetSystemHealth(&health, false), ErrorCode::None) << c.what;
    int32_t got[8];
    // The structure begins with eight 32-bit fields in the order given above the table, so they
    // can be compared as an array and a failure names the field by number.
    std::memcpy(got, &health, sizeof got);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], c.expected[i]) << c.what << ", field " << i;
  }
  Quor::HeadsetStateRecord failing = good();
  failing.error = 2001;
  state.write(failing);
  QuorPublic::SystemHealth health;
  // The failed state record is reported inside the structure, while the call itself still
  // succeeds.
  ASSERT_EQ(client->GetSystemHealth(&health, false), ErrorCode::None);
  EXPECT_EQ(health.headsetStatus, 5);
  EXPECT_EQ(health.headsetError, 2001);
  EXPECT_EQ(client->GetSystemHealth(nullptr, false), ErrorCode::API_NullOutPointersOnly);
}

// The heartbeat thread is detached and outlives its client, but only until
// its next wake-up, when it lets go of the data it shared with the client;
// until then the data is listed, so that a leak check at the process's exit
// finds it reachable while the thread is still ending.
TEST(NoRuntime, AHeartbeatThreadIsListedUntilItEndsAfterItsClient) {
  const QuorTest::DeadPort nobody;
  UsePort(nobody.port);
  // The count covers the whole process, so threads left by clients of earlier tests must be gone
  // before an exact 1 can be expected.
  ASSERT_TRUE(Eventually([] { return Quor::RunningHeartbeats::count() == 0; }, 3s)) << "an earlier thread never ended";
  auto client = ClientHeadset::make();
  ASSERT_TRUE(client);
  // Succeeds without a runtime: a lost connection shows in the later operations, not here.
  ASSERT_EQ(client->Initialise(kOrientation), ErrorCode::None);
  EXPECT_EQ(Quor::RunningHeartbeats::count(), 1u);
  std::this_thread::sleep_for(700ms);  // past a heartbeat: the thread runs on, listed
  EXPECT_EQ(Quor::RunningHeartbeats::count(), 1u);
  client.reset();
  EXPECT_TRUE(Eventually([] { return Quor::RunningHeartbeats::count() == 0; }, 3s)) << "the thread outlived its client";
}

TEST(NoRuntime, OperationsReportTheLostServiceQuietly) {
  const QuorTest::DeadPort nobody;
  UsePort(nobody.port);
  auto client = ClientHeadset::make();
  ASSERT_TRUE(client);
  Pose pose;
  EXPECT_EQ(client->GetHmdPose(&pose), ErrorCode::API_InitNotCalled);
  EXPECT_EQ(client->TareOrientationSensor(), ErrorCode::API_InitNotCalled);
  ASSERT_EQ(client->Initialise(kOrientation | kGaze | kPosition), ErrorCode::None);
  // What the failed connection logged during Initialise is set aside; only the operations below
  // have to be quiet.
  LogCapture::instance().collect();
  EXPECT_EQ(client->GetHmdPose(&pose), ErrorCode::Connect_NotConnected);
  EXPECT_EQ(client->GetRequestedCapabilities(false), 0);
  EXPECT_FALSE(client->getRecordingState(Quor::VideoType::Eye).has_value());
  const QuorPublic::CalibrationTick tick = client->TickCalibration(0.1f);
  // With no runtime to ask, the tick tells its caller to stop and gives zeros, so a calibration
  // loop ends instead of running on.
  EXPECT_TRUE(tick.stop);
  EXPECT_EQ(tick.x, 0);
  EXPECT_EQ(tick.scale, 0);
  EXPECT_EQ(client->CheckSoftwareVersions(), ErrorCode::Connect_NotConnected);
  QuorPublic::SoftwareVersions versions;
  EXPECT_EQ(client->GetSoftwareVersions(&versions), ErrorCode::Connect_NotConnected);
  // The client's own version is known without a runtime. The other fields are set to -1 even
  // though the call fails, so the structure is filled in either way.
  EXPECT_EQ(versions.clientMinor, 17);
  EXPECT_EQ(versions.runtimeMajor, -1);
  EXPECT_EQ(versions.firmware, -1);
  const auto records = LogCapture::instance().collect();
  // Both calls failed above and may return their empty results, but neither may log an error for a
  // service that is merely absent.
  for (const auto& record : records) {
    EXPECT_EQ(record.text.find("Unable to get client capabilities"), std::string::npos);
    EXPECT_EQ(record.text.find("getRecordingState"), std::string::npos);
  }
  LogCapture::instance().collect();
  // Metrics was never registered in this test, so the removal has nothing to do beyond its
  // warning.
  client->RemoveRegistration(DataType::Metrics);
  EXPECT_EQ(LogCapture::instance().count("Attempted to remove nonexistant registration: DataType::Metrics", 'W'), 1);
}

}  // namespace
