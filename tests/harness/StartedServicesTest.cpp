// A service that the test support starts outlives a starter that is killed
// (as a started Windows service does), and the next test program's start
// stops it, so that its names leave the shared-memory directory; a service
// whose starter still runs is left alone.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "src/RuntimeCommon/QuorRPC.pb.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RuntimeProcess.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace std::chrono_literals;
using QuorHeadsetTest::RawRequest;
using QuorHeadsetTest::RuntimeProcess;
using QuorTest::ChildProcess;

std::string Request(Quor::ServiceCommand::Operation op, int dataType = -1) {
  Quor::ServiceCommand command;
  command.set_op(op);
  command.set_processid(4242);
  command.set_protocolversion(18);
  if (dataType >= 0) command.set_datatype(dataType);
  return command.SerializeAsString();
}

bool Answers(int port) { return !RawRequest(port, Request(Quor::ServiceCommand::RUNTIMEINFO), 500).empty(); }

// Where the Win32 layer keeps the object of that name.
std::filesystem::path ShmFile(const std::string& name) {
  std::string escaped;
  for (const unsigned char c : name) {
    if (std::isalnum(c) || c == '.' || c == '_' || c == '-') {
      escaped += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      escaped += hex;
    }
  }
  return "/dev/shm/quor." + escaped;
}

QUOR_TEST_CHILD(StartRuntimeAndStay) {
  RuntimeProcess runtime(std::stoi(args.at(0)));
  QuorTest::ChildSay("ready");
  QuorTest::ChildHear(60s);  // killed long before
  return 0;
}

QUOR_TEST_CHILD(JustStart) { return 0; }

TEST(StartedServices, AKilledStartersServiceIsStoppedAtTheNextStartWithItsNames) {
  const int ownPort = QuorTest::FreePort();
  int orphanPort = QuorTest::FreePort();
  while (orphanPort == ownPort) orphanPort = QuorTest::FreePort();
  RuntimeProcess own(ownPort);

  std::string region;
  {
    ChildProcess starter("StartRuntimeAndStay", {std::to_string(orphanPort)});
    ASSERT_EQ(starter.readLine(30s), "ready");
    Quor::ServerResponse reply;
    ASSERT_TRUE(reply.ParseFromString(RawRequest(orphanPort, Request(Quor::ServiceCommand::REQUESTDATA, 1))));
    region = reply.dataaddress();
    ASSERT_TRUE(std::filesystem::exists(ShmFile(region))) << ShmFile(region);
    ::kill(static_cast<pid_t>(starter.processId()), SIGKILL);
    EXPECT_EQ(starter.wait(10s), 128 + SIGKILL);
  }
  EXPECT_TRUE(Answers(orphanPort)) << "the service outlives its starter";

  ChildProcess next("JustStart");
  EXPECT_EQ(next.wait(30s), 0);
  EXPECT_FALSE(Answers(orphanPort)) << "the next start stopped it";
  EXPECT_FALSE(std::filesystem::exists(ShmFile(region))) << "its names went with it";
  EXPECT_TRUE(Answers(ownPort)) << "a service whose starter runs is left alone";
}

}  // namespace
