// Modules, known folders and clocks.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <unistd.h>
#include <windows.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "tests/support/TestEnvironment.h"
#include "tests/win32/Win32TestSupport.h"

using Win32Test::Narrow;
using Win32Test::W;

namespace {

using Answer = int (*)();

// Loads modules by Linux and Windows names, looks up their exports, and checks a known folder, the
// clocks and the process and thread ids. ModulePath returns the file behind a module handle, or an
// empty string on failure, and so shows which file a translated name reached. Loads are counted,
// so each successful LoadLibraryW needs its own FreeLibrary. Windows paths on drive C are compared
// with files below QuorTest::DriveC().
std::string ModulePath(HMODULE module) {
  WCHAR buffer[MAX_PATH];
  DWORD n = GetModuleFileNameW(module, buffer, MAX_PATH);
  return n == 0 ? std::string() : Narrow(buffer);
}

TEST(Win32Modules, ALibraryIsLoadedAndItsExportsFound) {
  HMODULE probe = LoadLibraryW(W(QUOR_WIN32_PROBE).c_str());
  ASSERT_NE(probe, nullptr) << GetLastError();
  // Through void(*)(), the one function type every other converts to without a warning.
  auto answer = reinterpret_cast<Answer>(reinterpret_cast<void (*)()>(GetProcAddress(probe, "QuorProbeAnswer")));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  // Only the module's own exports: not what its dependencies define.
  for (const char* name : {"NoSuchExport", "malloc", "dlopen"}) {
    SCOPED_TRACE(name);
    // Reset on each pass, or ERROR_PROC_NOT_FOUND left by the previous name could satisfy the
    // check.
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(probe, name), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  }
  EXPECT_EQ(ModulePath(probe), QUOR_WIN32_PROBE);
  // Looking up a handle adds no reference. The count goes from 1 to 2 with the second load and to
  // 0 with two frees; if this call counted, the third FreeLibrary would succeed.
  EXPECT_EQ(GetModuleHandleW(W(QUOR_WIN32_PROBE).c_str()), probe);

  // Loaded twice, freed twice; a third FreeLibrary has nothing left to free.
  EXPECT_EQ(LoadLibraryW(W(QUOR_WIN32_PROBE).c_str()), probe);
  EXPECT_TRUE(FreeLibrary(probe));
  EXPECT_TRUE(FreeLibrary(probe));
  EXPECT_FALSE(FreeLibrary(probe));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Win32Modules, WindowsNamesAreTranslated) {
  const auto plugins = QuorTest::DriveC() / "Plugins";
  std::filesystem::create_directories(plugins);
  std::filesystem::copy_file(QUOR_WIN32_PROBE, plugins / "probe.so", std::filesystem::copy_options::overwrite_existing);
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // file is loaded.
  std::ofstream(plugins / "fake.dll") << "MZ not an ELF object";

  // NAME.dll that is absent loads NAME.so at the same translated place.
  HMODULE probe = LoadLibraryW(W("C:\\Plugins\\probe.dll").c_str());
  ASSERT_NE(probe, nullptr) << GetLastError();
  EXPECT_NE(GetProcAddress(probe, "QuorProbeAnswer"), nullptr);
  // The path reported is that of the file really opened, with .so, not the .dll name asked for.
  EXPECT_EQ(ModulePath(probe), (plugins / "probe.so").string());
  EXPECT_TRUE(FreeLibrary(probe));

  struct Failure {
    const char* name;
    DWORD error;
  };
  // absent.dll has no .so beside it either, so nothing is found. fake.dll exists, so the failure
  // concerns its format instead.
  const Failure failures[] = {
      {"C:\\Plugins\\absent.dll", ERROR_MOD_NOT_FOUND},
      {"C:\\Plugins\\fake.dll", ERROR_BAD_EXE_FORMAT},
      {"", ERROR_MOD_NOT_FOUND},
  };
  for (const auto& failure : failures) {
    EXPECT_EQ(LoadLibraryW(W(failure.name).c_str()), nullptr) << failure.name;
    EXPECT_EQ(GetLastError(), failure.error) << failure.name;
  }
}

TEST(Win32Modules, TheSystemOpenGlNameLoadsTheStandIn) {
  const auto openGl = QuorTest::BuildDir() / "lib" / "libquor-opengl32.so";
  if (!std::filesystem::exists(openGl)) GTEST_SKIP() << "the OpenGL stand-in is not built: " << openGl;
  HMODULE gl = LoadLibraryW(W("C:\\Windows\\System32\\opengl32.dll").c_str());
  ASSERT_NE(gl, nullptr) << GetLastError();
  // Only the file name is compared, so the directory it was loaded from does not matter.
  EXPECT_EQ(std::filesystem::path(ModulePath(gl)).filename(), "libquor-opengl32.so");
  FreeLibrary(gl);
}

TEST(Win32Modules, TheExecutableAndTruncatedNames) {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe);
  ASSERT_GT(n, 0);
  // readlink writes no terminating null, so the string is built from the returned length.
  const std::string self(exe, static_cast<size_t>(n));
  EXPECT_EQ(ModulePath(nullptr), self);
  HMODULE main = GetModuleHandleW(nullptr);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(ModulePath(main), self);

  WCHAR small[5];
  SetLastError(0);
  // On truncation the result is the buffer size, 5, not the length written: four characters and a
  // null, compared below with substr(0, 4).
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(Narrow(small), self.substr(0, 4));
  EXPECT_EQ(GetModuleHandleW(W("libnot-loaded-anywhere.so").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(Win32KnownFolders, ProgramDataIsOnTheDrive) {
  PWSTR path = nullptr;
  ASSERT_EQ(SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &path), S_OK);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(Narrow(path), (QuorTest::DriveC() / "ProgramData").string());
  // The path was allocated for the caller, who releases it with CoTaskMemFree.
  CoTaskMemFree(path);

  GUID other = FOLDERID_ProgramData;
  // Flipping the lowest bit gives an id that differs from the known one in a single place.
  other.Data1 ^= 1;
  // Filled with a non-null address first, so the null seen after the failure must have been stored
  // by the call.
  path = reinterpret_cast<PWSTR>(&other);
  EXPECT_EQ(SHGetKnownFolderPath(other, 0, nullptr, &path), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(path, nullptr);
  CoTaskMemFree(nullptr);
}

TEST(Win32Clocks, CountersAndSystemTime) {
  LARGE_INTEGER frequency, a, b;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  // At 1,000,000,000 counts a second one count is a nanosecond, so the 5 ms sleep below has to add
  // at least 5,000,000.
  EXPECT_EQ(frequency.QuadPart, 1000000000LL);
  ASSERT_TRUE(QueryPerformanceCounter(&a));
  Sleep(5);
  ASSERT_TRUE(QueryPerformanceCounter(&b));
  EXPECT_GE(b.QuadPart - a.QuadPart, 5000000LL);

  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  // FILETIME splits a 64-bit count of 100 ns steps into two halves. Dividing by 10,000,000 gives
  // whole seconds since 1601.
  const uint64_t ticks = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  const int64_t unixSeconds = static_cast<int64_t>(ticks / 10000000ull) - 11644473600LL;  // 1601 to 1970
  // The two clocks are read at different moments and cut to whole seconds, so a difference of up
  // to 2 is accepted.
  EXPECT_LE(std::llabs(unixSeconds - static_cast<int64_t>(std::time(nullptr))), 2);
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
  EXPECT_EQ(GetCurrentThreadId(), static_cast<DWORD>(gettid()));
}

}  // namespace
