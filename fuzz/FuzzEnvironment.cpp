#include "fuzz/FuzzEnvironment.h"

#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/config/Config.h"
#include "common/config/ConfigFile.h"
#include "common/platform/ThreadName.h"
#include "services/common/FaultPlan.h"
#include "services/common/RequestServer.h"

namespace QuorFuzz {

namespace {

// A TCP port on 127.0.0.1 that was free a moment ago.
int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
    ::close(s);
    throw std::runtime_error("bind failed");
  }
  ::close(s);
  return ntohs(addr.sin_port);
}

// A drive of this process's own, inside the given one (or the temporary
// directory): two targets run at once must not send each other's clients to
// their peers through one configuration file.
std::filesystem::path Drive(std::filesystem::path& given) {
  const char* drive = std::getenv("QUOR_DRIVE_C");
  given = drive && *drive ? std::filesystem::path(drive) : std::filesystem::path();
  const std::filesystem::path parent = given.empty() ? std::filesystem::temp_directory_path() : given;
  std::string pattern = (parent / "quor-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a C: drive in " + parent.string());
  setenv("QUOR_DRIVE_C", pattern.c_str(), 1);
  if (given.empty()) {
    static std::string made = pattern;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made, ignored);
    });
  }
  return pattern;
}

FuzzPorts Prepare() {
  std::filesystem::path given;
  const std::filesystem::path dir = Drive(given) / "ProgramData" / "QUOR";
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "QuorVR.config";
  std::string logPort;
  if (!given.empty()) {
    // A test program's log collector listens on the port its file names.
    std::ifstream in(given / "ProgramData" / "QUOR" / "QuorVR.config");
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("LOG_SEND_PORT=", 0) == 0) logPort = line;
    }
  }
  if (logPort.empty()) logPort = "LOG_SEND_PORT=" + std::to_string(FreePort());
  FuzzPorts ports{FreePort(), FreePort()};
  std::ofstream out(file, std::ios::trunc);
  out << logPort << "\n"
      << "COMPOSITOR_CLIENT_PORT=" << ports.compositor << "\n"
      << "RUNTIME_IPC_PORT=" << ports.runtime << "\n"
      << "AUTOSTART_SERVICE=false\n"
      << "LOG_WRITE_TO_STDOUT=false\n";
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
  // The same values through the store itself, which holds them at once: a
  // program that read its configuration before (the replay tests do) would
  // otherwise keep what it read for seconds, or read another drive's file.
  Quor::ConfigFile& store = Quor::ConfigFile::instance();
  store.set(Quor::ConfigKeys::COMPOSITOR_CLIENT_PORT, ports.compositor, false);
  store.set(Quor::ConfigKeys::RUNTIME_IPC_PORT, ports.runtime, false);
  store.set(Quor::ConfigKeys::AUTOSTART_SERVICE, "false", false);
  store.set(Quor::ConfigKeys::LOG_WRITE_TO_STDOUT, "false", false);
  return ports;
}

}  // namespace

const FuzzPorts& PrepareFuzzEnvironment() {
  static const FuzzPorts ports = Prepare();
  return ports;
}

RuntimePeer::RuntimePeer(int port, Answer answer)
    : server_(std::make_unique<QuorServices::RequestServer>(port, QuorServices::FaultPlan{})), answer_(std::move(answer)) {
  thread_ = std::thread([this] {
    Quor::SetThreadName("FuzzRuntimePeer");
    server_->serve(stop_, 10, [this](const QuorServices::RequestServer::Request& request) {
      return answer_(request.payload);
    });
  });
}

RuntimePeer::~RuntimePeer() {
  stop_.store(true);
  thread_.join();
}

}  // namespace QuorFuzz
