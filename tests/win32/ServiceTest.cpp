// The service control manager: definitions, starting, stopping, deleting.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"
#include "tests/win32/Win32TestSupport.h"

using namespace std::chrono_literals;
using QuorTest::ChildProcess;
using Win32Test::W;

namespace {

// Starts the service named under a file size limit of 0, which kills it
// (SIGXFSZ) at its first write into a file, and says whether it lived.
QUOR_TEST_CHILD(ServiceStarter) {
  // The current limits are read first because only the soft one is lowered. The exit codes tell
  // the stages apart: 9 for the limits, 10 for opening the manager or the service, 11 for the
  // start itself.
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return 9;
  limit.rlim_cur = 0;
  // SIGXFSZ dumps core by default, and a core limit of 0 keeps the expected death from leaving a
  // core file.
  const rlimit none{0, 0};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || ::setrlimit(RLIMIT_CORE, &none) != 0) return 9;
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  SC_HANDLE service = manager ? OpenServiceW(manager, W(args.at(0)).c_str(), SERVICE_START) : nullptr;
  if (!service) return 10;
  if (!StartServiceW(service, 0, nullptr)) return 11;
  return 0;
}

// Gives each test a manager handle with all rights and a services directory cleared of the names
// used here. A service is a NAME.service file there and its output goes to NAME.log, so the tests
// work both through the API and on the files. SetUp removes files but stops no process, so a test
// stops what it leaves running. A test with a new service name has to add it to the list in SetUp.
class Win32Services : public testing::Test {
 protected:
  void SetUp() override {
    // The services these tests define, with their logs, go first, so that a
    // test run again in the same process meets none of its earlier run.
    std::error_code ignored;
    // With the error_code form a missing directory gives an empty range instead of an exception,
    // so the first run passes through.
    for (const auto& entry : std::filesystem::directory_iterator(Services(), ignored)) {
      // The stem drops the extension, so QuorTestSvc.service and QuorTestSvc.log both become
      // "quortestsvc" and match one entry of the list. The entries must therefore be in lower
      // case.
      std::string stem = entry.path().stem().string();
      // std::tolower is undefined for negative values other than EOF, which a plain char may hold,
      // hence the cast to unsigned char.
      for (char& c : stem) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      for (const char* name : {"quortestsvc", "byhand", "missing", "quorcasesvc", "quorstarterdies"}) {
        if (stem == name) std::filesystem::remove(entry.path(), ignored);
      }
    }
    manager_ = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(manager_, nullptr);
  }
  void TearDown() override { CloseServiceHandle(manager_); }

  // Returns null on failure and leaves the last error for the caller to read. A handle it returns
  // is the caller's to close.
  SC_HANDLE Create(const std::string& name, const std::string& commandLine) {
    return CreateServiceW(manager_, W(name).c_str(), W(name).c_str(), SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                          SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, W(commandLine).c_str(), nullptr, nullptr,
                          nullptr, nullptr, nullptr);
  }
  static DWORD State(SC_HANDLE service) {
    SERVICE_STATUS status{};
    // A failed query gives 0, which is no service state (SERVICE_STOPPED is 1), so it cannot pass
    // for one in a comparison.
    return QueryServiceStatus(service, &status) ? status.dwCurrentState : 0;
  }
  static std::filesystem::path Services() { return QuorTest::DriveC() / "Windows" / "services"; }
  static std::string Log(const std::string& name) {
    // A log that does not exist yet reads as an empty string, which lets the tests poll for it.
    std::ifstream in(Services() / (name + ".log"));
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  SC_HANDLE manager_ = nullptr;
};

TEST_F(Win32Services, CreatedStartedRunningStoppedDeleted) {
  // A service on the drive, written the Windows way with a quoted path.
  std::filesystem::create_directories(QuorTest::DriveC() / "Program Files" / "Svc");
  const auto script = QuorTest::DriveC() / "Program Files" / "Svc" / "svc";
  // exec replaces the shell with sleep, so the service stays one process, and the 30 seconds bound
  // its life if a test ends early.
  std::ofstream(script) << "#!/bin/sh\necho \"started with $1 $2\"\nexec sleep 30\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);

  // The command names svc.exe while the file is called svc, so the start has to find the program
  // without its extension. The quotes keep the space in the path and make "two words" a single
  // argument.
  SC_HANDLE service = Create("QuorTestSvc", "\"C:\\Program Files\\Svc\\svc.exe\" \"two words\" plain");
  ASSERT_NE(service, nullptr) << GetLastError();
  EXPECT_TRUE(std::filesystem::exists(Services() / "QuorTestSvc.service"));
  EXPECT_EQ(State(service), static_cast<DWORD>(SERVICE_STOPPED));

  ASSERT_TRUE(StartServiceW(service, 0, nullptr)) << GetLastError();
  // There is no polling here: the state must already be running when StartServiceW returns.
  EXPECT_EQ(State(service), static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_FALSE(StartServiceW(service, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_ALREADY_RUNNING));

  // Another handle, opened the way the module opens it, sees the same service.
  SC_HANDLE reader = OpenServiceW(manager_, W("QuorTestSvc").c_str(), SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(State(reader), static_cast<DWORD>(SERVICE_RUNNING));
  // The service is running, yet the error is about access. The rights of the handle are thus
  // checked before the state of the service.
  EXPECT_FALSE(StartServiceW(reader, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(CloseServiceHandle(reader));

  // The service writes its log in its own time, so the test waits for up to 500 steps of 10 ms, 5
  // seconds in all.
  for (int i = 0; i < 500 && Log("QuorTestSvc").empty(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(Log("QuorTestSvc"), "started with two words plain\n");

  SERVICE_STATUS status{};
  ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_EQ(State(service), static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_FALSE(ControlService(service, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_NOT_ACTIVE));

  // Stopped services start again.
  ASSERT_TRUE(StartServiceW(service, 0, nullptr));
  EXPECT_EQ(State(service), static_cast<DWORD>(SERVICE_RUNNING));
  ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));

  ASSERT_TRUE(DeleteService(service));
  // The open handle still reaches the deleted service, which now reports that it is marked for
  // deletion.
  EXPECT_FALSE(DeleteService(service));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_MARKED_FOR_DELETE));
  EXPECT_TRUE(CloseServiceHandle(service));
  // The reader was closed earlier, so the close above released the last handle, and the name has
  // to be gone.
  EXPECT_EQ(OpenServiceW(manager_, W("QuorTestSvc").c_str(), SERVICE_START), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
}

TEST_F(Win32Services, DefinitionsWrittenByHandAndFailures) {
  // A definition file is all a service is: a peer may write one itself.
  std::filesystem::create_directories(Services());
  // Comment lines and blank lines are skipped, and the remaining line is the command. The
  // temporary stream closes at once, so the definition is complete before it is opened.
  std::ofstream(Services() / "ByHand.service") << "# written by a script\n\n/bin/sleep 30\n";
  SC_HANDLE byHand = OpenServiceW(manager_, W("ByHand").c_str(), SERVICE_ALL_ACCESS);
  ASSERT_NE(byHand, nullptr);
  ASSERT_TRUE(StartServiceW(byHand, 0, nullptr));
  EXPECT_EQ(State(byHand), static_cast<DWORD>(SERVICE_RUNNING));
  SERVICE_STATUS status{};
  // Sent while the service runs, so the refusal comes from the control code and not from the
  // state.
  EXPECT_FALSE(ControlService(byHand, 0x80, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SERVICE_CONTROL));
  ASSERT_TRUE(ControlService(byHand, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(State(byHand), static_cast<DWORD>(SERVICE_STOPPED));

  SetLastError(0);
  // The file written by hand counts as an installed service, so creating one of that name fails as
  // it would after CreateServiceW.
  EXPECT_EQ(Create("ByHand", "/bin/true"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_EXISTS));
  EXPECT_EQ(OpenServiceW(manager_, W("NotInstalled").c_str(), SERVICE_START), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
  // A service name becomes a file name in the services directory, where a slash would separate
  // directories.
  EXPECT_EQ(Create("bad/name", "/bin/true"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  EXPECT_EQ(OpenSCManagerW(W("elsewhere").c_str(), nullptr, SC_MANAGER_CONNECT), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));

  // A connect-only manager may not create services.
  SC_HANDLE connectOnly = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  EXPECT_EQ(CreateServiceW(connectOnly, W("X").c_str(), nullptr, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                           SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, W("/bin/true").c_str(), nullptr, nullptr,
                           nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseServiceHandle(connectOnly);

  // A program that does not exist fails the start and leaves it stopped.
  SC_HANDLE missing = Create("Missing", "C:\\nowhere\\missing.exe --flag");
  // Creation does not look for the program. Its absence shows only when the service is started.
  ASSERT_NE(missing, nullptr);
  EXPECT_FALSE(StartServiceW(missing, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(State(missing), static_cast<DWORD>(SERVICE_STOPPED));
  CloseServiceHandle(missing);
  CloseServiceHandle(byHand);
}

TEST_F(Win32Services, AServiceStaysKnownWhenItsStarterDiesStartingIt) {
  SC_HANDLE service = Create("QuorStarterDies", "/bin/sleep 20");
  ASSERT_NE(service, nullptr) << GetLastError();
  // A starter that dies at its first write into a file, which a starter
  // recording the service's process itself makes once that process runs.
  // Its limits are its own, not the service manager's.
  {
    // The starter is a process of its own, so its limits and its death do not touch the test
    // process.
    ChildProcess starter("ServiceStarter", {"QuorStarterDies"});
    const int ended = starter.wait(20s);
    // Both ends are accepted: 0 if the starter writes no file itself, or death by SIGXFSZ,
    // reported as 128 plus the signal number. The codes 9 to 11 mean that it never got as far as a
    // successful start.
    EXPECT_TRUE(ended == 0 || ended == 128 + SIGXFSZ) << ended;
  }

  // As with Windows' own service manager, the service's process is known.
  EXPECT_EQ(State(service), static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_FALSE(StartServiceW(service, 0, nullptr)) << "a second copy was started";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_ALREADY_RUNNING));
  SERVICE_STATUS status{};
  // Stopping works only if the process is still known, so this checks more than the recorded
  // state.
  EXPECT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(State(service), static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_TRUE(DeleteService(service));
  CloseServiceHandle(service);
}

TEST_F(Win32Services, AStartedServiceInheritsNoDescriptorsAndNamesIgnoreCase) {
  // Descriptors that a child would inherit: a pipe and a file, without
  // close-on-exec. The service reports whether it holds them.
  int channel[2];
  // pipe sets no close-on-exec flag, so both ends would pass to a child unless the start closes
  // them.
  ASSERT_EQ(::pipe(channel), 0);
  const int file = ::open((QuorTest::DriveC() / "open.txt").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(file, 0);
  std::filesystem::create_directories(QuorTest::DriveC() / "svc");
  const auto script = QuorTest::DriveC() / "svc" / "probe";
  // The script looks up each number it is given in its own /proc entry and prints one line for
  // each, in the order of the arguments.
  std::ofstream(script) << "#!/bin/sh\nfor fd in \"$@\"; do\n"
                           "  if [ -e /proc/$$/fd/$fd ]; then echo \"inherited $fd\"; else echo \"closed $fd\"; fi\n"
                           "done\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);

  SC_HANDLE created = Create("QuorCaseSvc", "C:\\svc\\probe");
  ASSERT_NE(created, nullptr) << GetLastError();
  const auto args = {W(std::to_string(channel[0])), W(std::to_string(channel[1])), W(std::to_string(file))};
  // argv holds only pointers into the strings of args, so args has to outlive the StartServiceW
  // call.
  std::vector<LPCWSTR> argv;
  for (const auto& arg : args) argv.push_back(arg.c_str());
  // The stored command line has no arguments, so the numbers reach the script only if those given
  // at the start are passed on.
  ASSERT_TRUE(StartServiceW(created, static_cast<DWORD>(argv.size()), argv.data())) << GetLastError();
  const std::string expected = "closed " + std::to_string(channel[0]) + "\nclosed " + std::to_string(channel[1]) +
                               "\nclosed " + std::to_string(file) + "\n";
  // Waits for the full length and not just for some text, because the script writes its lines one
  // after another and a partial log would fail the comparison.
  for (int i = 0; i < 500 && Log("QuorCaseSvc").size() < expected.size(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(Log("QuorCaseSvc"), expected);
  for (int fd : {channel[0], channel[1], file}) ::close(fd);

  // The same service whatever the case of its name.
  SetLastError(0);
  // Differs from the existing name only in case. A second definition would mean that names are
  // compared by their exact spelling.
  EXPECT_EQ(Create("QUORCASESVC", "/bin/true"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_EXISTS));
  SC_HANDLE service = OpenServiceW(manager_, W("quorcasesvc").c_str(), SERVICE_ALL_ACCESS);
  ASSERT_NE(service, nullptr) << GetLastError();
  // The service was created under one spelling and is deleted through a handle opened under
  // another. Both handles are closed before the last lookup, so neither keeps the deleted service
  // alive.
  ASSERT_TRUE(DeleteService(service));
  CloseServiceHandle(service);
  CloseServiceHandle(created);
  EXPECT_EQ(OpenServiceW(manager_, W("QUORcaseSVC").c_str(), SERVICE_START), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
}

}  // namespace
