#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/platform/Text.h"
#include "common/service/Service.h"
#include "common/service/StartRuntimeService.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Portable.h"

using QuorTest::LogCapture;

namespace {

// Installs services running a real program (into this test process's own
// C: drive for the Win32 layer; into the Wine prefix's service database on
// Windows), and stops and deletes them when the test ends.
class ServiceFixture : public testing::Test {
 protected:
  void TearDown() override {
    for (const std::string& name : installed_) {
      SC_HANDLE service = Open(name, SERVICE_ALL_ACCESS);
      if (!service) continue;
      SERVICE_STATUS status{};
      if (QueryServiceStatus(service, &status) && status.dwCurrentState != SERVICE_STOPPED) {
        EXPECT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status)) << GetLastError();
        // Deleting a running service only marks it: the next test process
        // must not find it.
        EXPECT_TRUE(WaitForState(name, SERVICE_STOPPED)) << name;
      }
      EXPECT_TRUE(DeleteService(service)) << GetLastError();
      CloseServiceHandle(service);
    }
  }

  void install(const std::string& name, const std::string& commandLine = QuorTest::RunningServiceCommandLine()) {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(manager, nullptr) << GetLastError();
    const Quor::WString wideName = Quor::Utf8ToWide(name);
    const Quor::WString command = Quor::Utf8ToWide(commandLine);
    SC_HANDLE service = CreateServiceW(manager, wideName.c_str(), wideName.c_str(), SERVICE_ALL_ACCESS,
                                       SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                       command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(service, nullptr) << GetLastError();
    if (service) {
      installed_.push_back(name);
      CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
  }

  static SC_HANDLE Open(const std::string& name, DWORD access) {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager) return nullptr;
    SC_HANDLE service = OpenServiceW(manager, Quor::Utf8ToWide(name).c_str(), access);
    CloseServiceHandle(manager);
    return service;
  }

  static DWORD State(const std::string& name) {
    SC_HANDLE service = Open(name, SERVICE_QUERY_STATUS);
    if (!service) return 0;
    SERVICE_STATUS status{};
    QueryServiceStatus(service, &status);
    CloseServiceHandle(service);
    return status.dwCurrentState;
  }

  // A Windows service reports its state itself, a moment after its start
  // returned (the Win32 layer's is in it at once).
  static bool WaitForState(const std::string& name, DWORD state) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (State(name) != state) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  // Every record that speaks of a service, as level letter and text (the
  // logger's greeting names this program, whose name has "_service" in it).
  // Waits a while for a first such line: it can be the process's first
  // record, which a loaded machine takes longer than the quiet time to bring.
  static std::vector<std::string> ServiceLines() {
    std::vector<std::string> lines;
    for (const auto& record : LogCapture::instance().collectUntil(" service"))
      if (record.text.find(" service") != std::string::npos) lines.push_back(std::string(1, record.level) + " " + record.text);
    return lines;
  }

  std::vector<std::string> installed_;
};

TEST_F(ServiceFixture, StartsAStoppedService) {
  install("QuorTestStopped");
  ASSERT_NE(State("QuorTestStopped"), DWORD(SERVICE_RUNNING));

  Quor::StartRuntimeService("QuorTestStopped");

  EXPECT_TRUE(WaitForState("QuorTestStopped", SERVICE_RUNNING)) << State("QuorTestStopped");
  EXPECT_EQ(ServiceLines(), std::vector<std::string>{"D Started service: QuorTestStopped"});
}

TEST_F(ServiceFixture, ARunningServiceIsStartedQuietly) {
  install("QuorTestRunning");
  SC_HANDLE service = Open("QuorTestRunning", SERVICE_START);
  ASSERT_NE(service, nullptr);
  ASSERT_TRUE(StartServiceW(service, 0, nullptr)) << GetLastError();
  CloseServiceHandle(service);
  ASSERT_TRUE(WaitForState("QuorTestRunning", SERVICE_RUNNING)) << State("QuorTestRunning");

  Quor::StartRuntimeService("QuorTestRunning");

  EXPECT_EQ(State("QuorTestRunning"), DWORD(SERVICE_RUNNING));
  EXPECT_EQ(ServiceLines(), std::vector<std::string>{});
  // What the module was answered, and kept quiet about.
  service = Open("QuorTestRunning", SERVICE_START);
  ASSERT_NE(service, nullptr);
  const BOOL startedAgain = StartServiceW(service, 0, nullptr);
  const DWORD error = GetLastError();
  CloseServiceHandle(service);
  EXPECT_FALSE(startedAgain);
  EXPECT_EQ(error, DWORD(ERROR_SERVICE_ALREADY_RUNNING));
}

TEST_F(ServiceFixture, AMissingServiceIsAWarning) {
  Quor::StartRuntimeService("QuorTestMissing");
  EXPECT_EQ(ServiceLines(), std::vector<std::string>{"W Unable to start nonexistant service: QuorTestMissing"});
}

// Failures of the service manager never escape: each is one Error line
// naming the service and the failing step with the system's error text.
TEST_F(ServiceFixture, FailuresAreLoggedNotThrown) {
  install("QuorTestBroken", QuorTest::MissingServiceCommandLine());
  struct Case {
    std::string name;
    std::string expected;  // the start of the one line logged
  };
  const std::vector<Case> cases = {
      {"Bad\\Name", "E Unable to launch service Bad\\Name: Error opening service: 123 "},
      {"QuorTestBroken", "E Unable to launch service QuorTestBroken: Error starting service: "},
  };
  for (const Case& c : cases) {
    EXPECT_NO_THROW(Quor::StartRuntimeService(c.name));
    const std::vector<std::string> lines = ServiceLines();
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_EQ(lines[0].substr(0, c.expected.size()), c.expected);
    EXPECT_GT(lines[0].size(), c.expected.size()) << "no error text";
  }
}

TEST_F(ServiceFixture, ExistsOpensWithTheServiceManager) {
  install("QuorTestInstalled");
  Quor::Service readOnly = Quor::Service::create("QuorTestInstalled", true);
  EXPECT_TRUE(readOnly.exists());
  EXPECT_TRUE(readOnly.exists());  // the handle is kept
  EXPECT_FALSE(Quor::Service::create("QuorTestMissing", true).exists());
  EXPECT_FALSE(Quor::Service::create("QuorTestMissing", false).exists());
  EXPECT_NE(State("QuorTestInstalled"), DWORD(SERVICE_RUNNING));
}

std::string RaisedText(Quor::Service& service) {
  try {
    service.start();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "(nothing raised)";
}

std::string Printed(const Quor::Service& service) {
  std::ostringstream out;
  out << service;
  return out.str();
}

TEST_F(ServiceFixture, OnlyAWritableServiceCanBeStarted) {
  install("QuorTestGuarded");
  Quor::Service readOnly = Quor::Service::create("QuorTestGuarded", true);
  EXPECT_EQ(RaisedText(readOnly), "readonly");

  Quor::Service none;
  EXPECT_EQ(RaisedText(none), "invalid");
  EXPECT_EQ(Printed(none), "invalid_service");

  Quor::Service writable = Quor::Service::create("QuorTestGuarded", false);
  Quor::Service moved = std::move(writable);
  EXPECT_EQ(Printed(moved), "QuorTestGuarded");
  EXPECT_EQ(Printed(writable), "invalid_service");  // NOLINT(bugprone-use-after-move): the moved-from state is the point
  EXPECT_EQ(RaisedText(writable), "invalid");
  EXPECT_NE(State("QuorTestGuarded"), DWORD(SERVICE_RUNNING));
}

}  // namespace
