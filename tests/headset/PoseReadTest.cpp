// The pose read against a scripted runtime: which region it reads and what
// it clears follow the wanted set through every change of it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "headset/ClientHeadset.h"
#include "ipc/contracts/RuntimeRecords.h"
#include "tests/headset/ScriptedRuntime.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace std::chrono_literals;
using Quor::ClientHeadset;
using Quor::DataType;
using QuorHeadsetTest::ScriptedRuntime;
using QuorHeadsetTest::TestRegion;
using QuorPublic::ErrorCode;

constexpr int kPositionCapability = 4;

// A record whose every field the pose carries is set, its identifier telling
// the regions apart.
Quor::PoseRecord FullPose(uint64_t id) {
  Quor::PoseRecord record{};
  record.poseId = id;
  // Derived from the identifier, so region 42 gives 420 and region 50 gives 500: a timestamp can
  // be checked against the frame it came with.
  record.poseTimestamp = id * 10;
  Quor::PoseEntry& headset = record.entries[0];
  // Of unit length (0.36 + 0.64 = 1), with elements 2 and 3 non-zero so that a cleared quaternion
  // shows in both.
  const float orientation[4] = {0, 0, 0.6f, 0.8f};
  std::memcpy(headset.orientation, orientation, sizeof orientation);
  std::memcpy(headset.orientation2, orientation, sizeof orientation);
  headset.position[0] = 1;
  headset.position[1] = 2;
  headset.position[2] = 3;
  headset.standingHeightSource = 0.5f;
  headset.valid = true;
  return record;
}

class PoseRead : public ::testing::Test {
 protected:
  // Addresses and records are in place before the client exists, so its first registration already
  // finds them. The port must be in the configuration before make(), since the last wait expects
  // the client to connect to this very peer.
  void SetUp() override {
    peer.setAddress(DataType::HeadsetState, state.name());
    peer.setAddress(DataType::Orientation, orientation.name());
    peer.setAddress(DataType::Position, position.name());
    orientation.write(FullPose(42));
    position.write(FullPose(50));
    QuorTest::WriteConfig("RUNTIME_IPC_PORT=" + std::to_string(peer.port()) + "\nAUTOSTART_SERVICE=false\n");
    client = ClientHeadset::make();
    ASSERT_TRUE(client);
    ASSERT_TRUE(peer.waitForConnection(10s)) << "the client never connected";
  }

  ScriptedRuntime peer;
  TestRegion state{DataType::HeadsetState};
  TestRegion orientation{DataType::Orientation};
  TestRegion position{DataType::Position};
  // Declared last and so destroyed first, while the peer and the regions still exist.
  std::unique_ptr<ClientHeadset> client;
};

struct Expected {
  uint64_t frameId;
  bool hasPosition;
  bool hasOrientation;
};

// A failed ASSERT leaves this helper, not the calling test; the trace names the step that failed.
void ExpectPose(ClientHeadset& client, const Expected& expected, const std::string& step) {
  SCOPED_TRACE(step);
  Pose pose{};
  ASSERT_EQ(client.GetHmdPose(&pose), ErrorCode::None);
  EXPECT_EQ(pose.frameId, expected.frameId);
  EXPECT_EQ(pose.timestamp, expected.frameId * 10);
  EXPECT_FLOAT_EQ(pose.position[0], expected.hasPosition ? 1 : 0);
  EXPECT_FLOAT_EQ(pose.position[2], expected.hasPosition ? 3 : 0);
  // The height is 1.5 with or without a position: the default offset 1 plus the source's 0.5. The
  // record's own 2 does not enter it.
  EXPECT_FLOAT_EQ(pose.standingPosition[1], 1.5f);
  EXPECT_FLOAT_EQ(pose.standingPosition[2], expected.hasPosition ? 3 : 0);
  EXPECT_FLOAT_EQ(pose.orientation[2], expected.hasOrientation ? 0.6f : 0);
  EXPECT_FLOAT_EQ(pose.orientation[3], expected.hasOrientation ? 0.8f : 0);
}

// The steps build on one another and cannot be reordered. The frame identifier shows the source of
// each read: 50 is the position region, 42 the orientation region.
TEST_F(PoseRead, EachChangeOfTheWantedSetDecidesTheNextRead) {
  Pose pose;
  EXPECT_EQ(client->GetHmdPose(&pose), ErrorCode::API_InitNotCalled);
  ASSERT_EQ(client->Initialise(kPositionCapability), ErrorCode::None);
  ExpectPose(*client, {50, true, false}, "position only: the quaternions are cleared");

  client->AddRegistration(DataType::Orientation);
  ExpectPose(*client, {50, true, true}, "both: the position region comes first");

  client->RemoveRegistration(DataType::Position);
  ExpectPose(*client, {42, false, true}, "orientation only: the position is cleared");

  client->RemoveRegistration(DataType::Orientation);
  // With neither type wanted the reads are refused, although both regions still exist and hold
  // good records.
  EXPECT_EQ(client->GetHmdPose(&pose), ErrorCode::API_NotRegistered);
  EXPECT_EQ(client->GetPoseByIndex(0, &pose), ErrorCode::API_NotRegistered);

  client->AddRegistration(DataType::Position);
  ExpectPose(*client, {50, true, false}, "position wanted again");
}

}  // namespace
