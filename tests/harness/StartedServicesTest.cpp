// A service that the test support starts outlives a starter that is killed
// (as a started Windows service does), and the next test program's start
// stops it, so that its names leave the shared-memory directory; a service
// whose starter still runs is left alone. Both kinds of record: a process
// that the support started, and the services of a service directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <windows.h>

#include <chrono>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "src/RuntimeCommon/QuorRPC.pb.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Portable.h"
#include "tests/support/RuntimeProcess.h"
#include "tests/support/StartedServices.h"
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

// The Win32 layer's names are ASCII here: widened unit by unit.
std::basic_string<WCHAR> Wide(const std::string& ascii) { return std::basic_string<WCHAR>(ascii.begin(), ascii.end()); }

QUOR_TEST_CHILD(StartServiceAndStay) {
  const auto record = QuorTest::StartedServices::ServicesIn(QuorTest::DriveC() / "Windows" / "services");
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  SC_HANDLE service = manager ? OpenServiceW(manager, Wide(args.at(0)).c_str(), SERVICE_START) : nullptr;
  if (service == nullptr || !StartServiceW(service, 0, nullptr)) return 10;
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
  // The orphan is not checked for here: any test program of the build that
  // starts meanwhile (a parallel run) stops it at once. The next start of
  // this one has done so when it has started.
  ChildProcess next("JustStart");
  EXPECT_EQ(next.wait(30s), 0);
  EXPECT_FALSE(Answers(orphanPort)) << "the next start stopped it";
  EXPECT_FALSE(std::filesystem::exists(ShmFile(region))) << "its names went with it";
  EXPECT_TRUE(Answers(ownPort)) << "a service whose starter runs is left alone";
}

// The same for a service that the service manager started: what the drive's
// record and QuorSystem's cover.
TEST(StartedServices, AKilledStartersServiceOfTheServiceManagerIsStoppedAtTheNextStart) {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  ASSERT_NE(manager, nullptr);
  const std::string name = "QuorOrphanedService";
  SC_HANDLE service = CreateServiceW(manager, Wide(name).c_str(), Wide(name).c_str(), SERVICE_ALL_ACCESS,
                                     SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                     Wide(QuorTest::RunningServiceCommandLine()).c_str(), nullptr, nullptr, nullptr,
                                     nullptr, nullptr);
  ASSERT_NE(service, nullptr) << GetLastError();
  const auto state = [&] {
    SERVICE_STATUS status{};
    return QueryServiceStatus(service, &status) ? status.dwCurrentState : 0;
  };
  {
    ChildProcess starter("StartServiceAndStay", {name});
    ASSERT_EQ(starter.readLine(30s), "ready");
    ::kill(static_cast<pid_t>(starter.processId()), SIGKILL);
    EXPECT_EQ(starter.wait(10s), 128 + SIGKILL);
  }
  ChildProcess next("JustStart");
  EXPECT_EQ(next.wait(30s), 0);
  EXPECT_EQ(state(), static_cast<DWORD>(SERVICE_STOPPED)) << "the next start stopped it";
  EXPECT_TRUE(DeleteService(service));
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
}

}  // namespace
