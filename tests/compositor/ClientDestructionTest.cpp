// Destroying the compositor client when its own log line cannot be made.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "compositor/QuorCompositorClient.h"
#include "tests/compositor/FailingAllocation.h"
#include "tests/support/ScriptedCompositor.h"
#include "tests/support/TestHeadset.h"
#include "tests/support/Portable.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace std::chrono_literals;

// The first allocation of the destructor is its first log line's: when it
// throws, the heartbeat thread must still be stopped and joined, or the
// thread's member ends the process as it goes.
TEST(ClientDestruction, ThrowingFirstLogLineStillStopsTheHeartbeat) {
  QuorTest::ScriptedCompositor peer(QuorTest::FreePort());
  QuorTest::WriteConfig("COMPOSITOR_CLIENT_PORT=" + std::to_string(peer.port()) + "\n");
  auto client = std::make_unique<Quor::QuorCompositorClient>(std::make_shared<QuorTest::TestHeadset>());
  ASSERT_TRUE(peer.waitFor(Quor::HEARTBEAT, false, 1));

  QuorTest::FailAllocationsOnThisThread(1);
  client.reset();
  QuorTest::FailAllocationsOnThisThread(0);

  // Stopped: no heartbeat arrives over more than one period.
  const int heartbeats = peer.count(Quor::HEARTBEAT, false);
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(peer.count(Quor::HEARTBEAT, false), heartbeats);
}

}  // namespace
