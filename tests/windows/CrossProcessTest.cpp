// Named file mappings and events of the module's own code between two
// Windows processes: this program plays the service that creates them and
// starts a second copy of itself, which opens them as the module does.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "ipc/SharedMemoryRegion.h"
#include "ipc/SyncSignal.h"
#include "tests/support/Portable.h"

namespace {

constexpr size_t kMappingSize = 8192;
constexpr const char* kRoleVariable = "QUOR_CROSS_PROCESS_CHILD";

unsigned char Pattern(size_t i) { return static_cast<unsigned char>((i * 7 + 3) & 0xFF); }

std::string Getenv(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The second process: run by the parent test only, skipped otherwise.
TEST(CrossProcessChild, OpensTheParentsMappingAndSignalsIt) {
  if (Getenv(kRoleVariable).empty()) GTEST_SKIP() << "runs as the child of CrossProcess tests only";
  auto region = Quor::OpenSharedMemory(Getenv("QUOR_CROSS_PROCESS_MAPPING"), kMappingSize, true);
  ASSERT_EQ(region->size(), kMappingSize);
  const auto* bytes = reinterpret_cast<const unsigned char*>(region->view().data());
  for (size_t i = 0; i < kMappingSize; ++i) ASSERT_EQ(bytes[i], Pattern(i)) << "byte " << i;

  Quor::SyncSignal signal = Quor::OpenSyncSignal(Getenv("QUOR_CROSS_PROCESS_SIGNAL"));
  HANDLE done = OpenEventA(SYNCHRONIZE, FALSE, Getenv("QUOR_CROSS_PROCESS_DONE").c_str());
  ASSERT_NE(done, nullptr);
  // The parent waits only for a fresh signal: repeat until it says it has one.
  bool acknowledged = false;
  for (int i = 0; i < 500 && !acknowledged; ++i) {
    signal.signal();
    acknowledged = WaitForSingleObject(done, 20) == WAIT_OBJECT_0;
  }
  CloseHandle(done);
  EXPECT_TRUE(acknowledged);
}

TEST(CrossProcess, ChildReadsTheMappingAndItsSignalWakesTheParent) {
  if (!Getenv(kRoleVariable).empty()) GTEST_SKIP();
  const std::string suffix = std::to_string(GetCurrentProcessId());
  const std::string mappingName = "Global\\QuorCrossProcessMap-" + suffix;
  const std::string doneName = "Global\\QuorCrossProcessDone-" + suffix;

  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kMappingSize, mappingName.c_str());
  ASSERT_NE(mapping, nullptr) << GetLastError();
  auto* bytes = static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, kMappingSize));
  ASSERT_NE(bytes, nullptr) << GetLastError();
  for (size_t i = 0; i < kMappingSize; ++i) bytes[i] = Pattern(i);

  Quor::SyncSignal signal = Quor::CreateSyncSignal("QuorCrossProcessSignal-" + suffix);
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, doneName.c_str());
  ASSERT_NE(done, nullptr);

  SetEnvironmentVariableA(kRoleVariable, "1");
  SetEnvironmentVariableA("QUOR_CROSS_PROCESS_MAPPING", mappingName.c_str());
  SetEnvironmentVariableA("QUOR_CROSS_PROCESS_SIGNAL", signal.name().c_str());
  SetEnvironmentVariableA("QUOR_CROSS_PROCESS_DONE", doneName.c_str());
  std::wstring command = L"\"" + QuorTest::ThisProgram().wstring() + L"\" --gtest_filter=CrossProcessChild.*";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child);
  SetEnvironmentVariableA(kRoleVariable, nullptr);
  ASSERT_TRUE(started) << GetLastError();

  EXPECT_EQ(signal.wait(20000), Quor::SyncWaitResult::Signaled);
  SetEvent(done);
  ASSERT_EQ(WaitForSingleObject(child.hProcess, 30000), WAIT_OBJECT_0);
  DWORD exitCode = 1;
  GetExitCodeProcess(child.hProcess, &exitCode);
  EXPECT_EQ(exitCode, 0u) << "the child's checks failed";
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  CloseHandle(done);
  UnmapViewOfFile(bytes);
  CloseHandle(mapping);
}

TEST(CrossProcess, OpeningWhatNobodyCreatedFailsCleanly) {
  if (!Getenv(kRoleVariable).empty()) GTEST_SKIP();
  const std::string suffix = std::to_string(GetCurrentProcessId());
  EXPECT_THROW(Quor::OpenSharedMemory("Global\\QuorCrossProcessMissing-" + suffix, 64, true), std::exception);
  EXPECT_THROW(Quor::OpenSyncSignal("Global\\QuorCrossProcessMissing-" + suffix), std::exception);
}

}  // namespace
