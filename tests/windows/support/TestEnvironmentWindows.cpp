// The per-process test environment on Windows. The module finds its
// configuration file under the real common application data directory
// (C:\ProgramData), so the "drive" of a test process is the C: drive of the
// Wine prefix it runs in; the test runner gives parallel programs prefixes of
// their own.
#include "tests/support/TestEnvironment.h"

#include <winsock2.h>
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <fstream>
#include <stdexcept>

namespace QuorTest {

namespace {
std::filesystem::path gDrive;
int gLogPort = 0;

std::filesystem::path ProgramDataDir() {
  PWSTR path = nullptr;
  if (SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &path) != S_OK) {
    CoTaskMemFree(path);
    throw std::runtime_error("SHGetKnownFolderPath(FOLDERID_ProgramData) failed");
  }
  std::filesystem::path result(path);
  CoTaskMemFree(path);
  return result;
}
}  // namespace

void InitTestEnvironment(const std::filesystem::path& drive, int logPort, bool fresh) {
  gDrive = drive;
  gLogPort = logPort;
  if (!fresh) return;  // a child process shares its parent's file
  // The programs of a test run share the prefix: an earlier test process
  // may have left anything at the file's path (a directory, for one).
  std::filesystem::remove_all(ConfigFilePath());
  std::filesystem::create_directories(ConfigFilePath().parent_path());
  WriteConfig("");
}

const std::filesystem::path& DriveC() { return gDrive; }

std::filesystem::path ConfigFilePath() { return ProgramDataDir() / "QUOR" / "QuorVR.config"; }

void WriteConfig(const std::string& lines, bool keepLogPort) {
  std::ofstream out(ConfigFilePath(), std::ios::binary | std::ios::trunc);
  if (keepLogPort) out << "LOG_SEND_PORT=" << gLogPort << "\n";
  out << lines;
  if (!out) throw std::runtime_error("unable to write the test configuration file");
}

int LogPort() { return gLogPort; }

int FreePort() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    WSACleanup();
    throw std::runtime_error("socket failed");
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  int len = sizeof addr;
  bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
  ::closesocket(s);
  WSACleanup();
  if (!ok) throw std::runtime_error("bind failed");
  return ntohs(addr.sin_port);
}

std::filesystem::path BuildDir() {
  // The test programs live in <build>/tests. QUOR_BUILD_DIR, which CTest
  // sets, is a path of the build machine, not of the Windows process.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) throw std::runtime_error("GetModuleFileNameW failed");
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  return std::filesystem::path(buffer).parent_path().parent_path();
}

}  // namespace QuorTest
