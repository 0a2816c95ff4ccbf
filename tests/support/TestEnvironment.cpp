// The test environment that is the same on every OS; where its files are is
// in TestEnvironment_linux.cpp and TestEnvironment_windows.cpp.
#include "tests/support/TestEnvironment.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <stdexcept>

#include "tests/support/Portable.h"
#include "tests/support/StartedServices.h"
#include "tests/support/TestEnvironmentOs.h"

// FreePort's few socket differences, in one block.
#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace QuorTest {

namespace {

std::filesystem::path gDrive;
int gLogPort = 0;
void (*gConfigHandOff)() = nullptr;

void HandOffConfig() {
  if (gConfigHandOff) gConfigHandOff();
}

#if defined(_WIN32)
using Socket = SOCKET;
constexpr Socket kNoSocket = INVALID_SOCKET;
void CloseSocket(Socket s) { ::closesocket(s); }
// Windows sockets work between WSAStartup and WSACleanup only.
struct SocketLibrary {
  SocketLibrary() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
  }
  ~SocketLibrary() { WSACleanup(); }
  SocketLibrary(const SocketLibrary&) = delete;
  SocketLibrary& operator=(const SocketLibrary&) = delete;
};
#else
using Socket = int;
constexpr Socket kNoSocket = -1;
void CloseSocket(Socket s) { ::close(s); }
struct SocketLibrary {};
#endif

}  // namespace

void InitTestEnvironment(const std::filesystem::path& drive, int logPort, bool fresh) {
  gDrive = drive;
  gLogPort = logPort;
  // What an earlier test program started and could not stop, killed first.
  StopServicesOfGoneStarters();
  if (!fresh) return;  // a child process shares its parent's drive and file
  // On Windows the programs of a test run share the Wine prefix: an earlier
  // test process may have left anything at the file's path (a directory,
  // for one). A private Linux drive is new and has nothing there.
  std::filesystem::remove_all(ConfigFilePath());
  std::filesystem::create_directories(ConfigFilePath().parent_path());
  WriteConfig("");
}

const std::filesystem::path& DriveC() { return gDrive; }

std::filesystem::path ConfigFilePath() { return detail::ProgramDataDir(gDrive) / "QUOR" / "QuorVR.config"; }

void WriteConfig(const std::string& lines, bool keepLogPort) {
  std::ofstream out(ConfigFilePath(), std::ios::binary | std::ios::trunc);
  if (keepLogPort) out << "LOG_SEND_PORT=" << gLogPort << "\n";
  out << lines;
  out.close();
  if (!out) throw std::runtime_error("unable to write the test configuration file");
  HandOffConfig();
}

void SetConfigHandOff(void (*handOff)()) { gConfigHandOff = handOff; }

std::optional<std::string> ReadConfigBytes() {
  std::ifstream in(ConfigFilePath(), std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void RestoreConfigBytes(const std::optional<std::string>& bytes) {
  // Whatever a test left at the path goes first (a directory, for one).
  std::error_code ignored;
  std::filesystem::remove_all(ConfigFilePath(), ignored);
  if (bytes) {
    std::filesystem::create_directories(ConfigFilePath().parent_path(), ignored);
    std::ofstream out(ConfigFilePath(), std::ios::binary | std::ios::trunc);
    out << *bytes;
    out.close();
    if (!out) throw std::runtime_error("unable to restore the test configuration file");
  }
  HandOffConfig();
}

int LogPort() { return gLogPort; }

namespace {

// A socket bound to a port of the system's choosing on 127.0.0.1, not
// listening; the port is written to `port`.
Socket BoundSocket(int& port) {
  Socket s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == kNoSocket) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
  if (!ok) {
    CloseSocket(s);
    throw std::runtime_error("bind failed");
  }
  port = ntohs(addr.sin_port);
  return s;
}

}  // namespace

int FreePort() {
  [[maybe_unused]] SocketLibrary library;
  int port = 0;
  CloseSocket(BoundSocket(port));
  return port;
}

// The socket library stays started while the port is held.
DeadPort::DeadPort() {
#if defined(_WIN32)
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
#endif
  socket_ = static_cast<intptr_t>(BoundSocket(port));
}

DeadPort::~DeadPort() {
  CloseSocket(static_cast<Socket>(socket_));
#if defined(_WIN32)
  WSACleanup();
#endif
}

std::filesystem::path BuildDir() {
  if (auto dir = detail::BuildDirFromRunner()) return *dir;
  // The test programs live in <build>/tests.
  return ThisProgram().parent_path().parent_path();
}

}  // namespace QuorTest
