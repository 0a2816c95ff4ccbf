#include "tests/support/TestEnvironment.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace QuorTest {

namespace {
std::filesystem::path gDrive;
int gLogPort = 0;
}  // namespace

void InitTestEnvironment(const std::filesystem::path& drive, int logPort, bool fresh) {
  gDrive = drive;
  gLogPort = logPort;
  if (!fresh) return;  // a child process shares its parent's drive and file
  std::filesystem::create_directories(ConfigFilePath().parent_path());
  WriteConfig("");
}

const std::filesystem::path& DriveC() { return gDrive; }

std::filesystem::path ConfigFilePath() { return gDrive / "ProgramData" / "QUOR" / "QuorVR.config"; }

void WriteConfig(const std::string& lines, bool keepLogPort) {
  std::ofstream out(ConfigFilePath(), std::ios::binary | std::ios::trunc);
  if (keepLogPort) out << "LOG_SEND_PORT=" << gLogPort << "\n";
  out << lines;
  if (!out) throw std::runtime_error("unable to write the test configuration file");
}

int LogPort() { return gLogPort; }

int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    throw std::runtime_error("bind failed");
  }
  ::close(fd);
  return ntohs(addr.sin_port);
}

std::filesystem::path BuildDir() {
  if (const char* dir = std::getenv("QUOR_BUILD_DIR")) return dir;
  // The test programs live in <build>/tests.
  return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path();
}

}  // namespace QuorTest
