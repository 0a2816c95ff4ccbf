#include "ServiceStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "CommandLine.h"
#include "PathTranslator.h"
#include "Win32Error.h"

namespace QuorWin32 {

namespace {

bool SameNameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Service names compare without regard to case, as on Windows (ASCII letters;
// other characters exactly): the name as its definition file spells it, or
// `name` itself when there is none.
std::string StoredName(const std::string& name) {
  const std::string exact = ServiceStore::Directory() + "/" + name + ".service";
  struct stat info;
  if (::stat(exact.c_str(), &info) == 0) return name;
  DIR* dir = ::opendir(ServiceStore::Directory().c_str());
  if (!dir) return name;
  std::string found = name;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view file(entry->d_name);
    if (file.size() == name.size() + 8 && file.ends_with(".service") &&
        SameNameNoCase(file.substr(0, name.size()), name)) {
      found = std::string(file.substr(0, name.size()));
      break;
    }
  }
  ::closedir(dir);
  return found;
}

std::string DefinitionPath(const std::string& name) {
  return ServiceStore::Directory() + "/" + StoredName(name) + ".service";
}
std::string PidPath(const std::string& name) { return ServiceStore::Directory() + "/" + StoredName(name) + ".pid"; }
std::string LogPath(const std::string& name) { return ServiceStore::Directory() + "/" + StoredName(name) + ".log"; }

void MakeDirectories(const std::string& path) {
  for (size_t at = 0; at != std::string::npos;) {
    at = path.find('/', at + 1);
    if (::mkdir(path.substr(0, at).c_str(), 0777) != 0 && errno != EEXIST) Fail(ErrorFromErrno(errno));
  }
}

// Holds an exclusive flock on a service's definition for start and stop.
class DefinitionLock {
 public:
  explicit DefinitionLock(const std::string& name) {
    fd_ = ::open(DefinitionPath(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) Fail(errno == ENOENT ? ERROR_SERVICE_MARKED_FOR_DELETE : ErrorFromErrno(errno));
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~DefinitionLock() { ::close(fd_); }
  DefinitionLock(const DefinitionLock&) = delete;
  DefinitionLock& operator=(const DefinitionLock&) = delete;

 private:
  int fd_;
};

// Field 22 of /proc/<pid>/stat, or nullopt for a process that is gone or a zombie.
std::optional<unsigned long long> StartTime(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return std::nullopt;
  auto paren = stat.rfind(')');
  if (paren == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(paren + 1));
  std::string state;
  fields >> state;
  if (state == "Z" || state == "X") return std::nullopt;
  std::string skip;
  for (int field = 4; field < 22; ++field) fields >> skip;
  unsigned long long start = 0;
  if (!(fields >> start)) return std::nullopt;
  return start;
}

std::string CommandLineOf(const std::string& name) {
  std::ifstream in(DefinitionPath(name));
  if (!in) Fail(ERROR_SERVICE_MARKED_FOR_DELETE);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    return line;
  }
  Fail(ERROR_BAD_EXE_FORMAT);  // a definition without a command line
}

bool IsExecutable(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program to exec: a Win32 or POSIX path translated (and "x.exe" that is
// missing runs "x"), a bare name looked up in PATH.
std::string ResolveProgram(const std::string& program) {
  if (program.find_first_of("/\\:") == std::string::npos) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t start = 0;;) {
      size_t colon = dirs.find(':', start);
      std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
      std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
      if (IsExecutable(candidate)) return candidate;
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
    Fail(ERROR_FILE_NOT_FOUND);
  }
  std::string path = TranslatePath(program);
  if (!IsExecutable(path) && EndsWithNoCase(path, ".exe")) {
    std::string bare = path.substr(0, path.size() - 4);
    if (IsExecutable(bare)) return bare;
  }
  return path;
}

void WriteAll(int fd, const void* data, size_t bytes) {
  const char* p = static_cast<const char*>(data);
  while (bytes > 0) {
    ssize_t n = ::write(fd, p, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    bytes -= static_cast<size_t>(n);
  }
}

bool ReadAll(int fd, void* data, size_t bytes) {
  char* p = static_cast<char*>(data);
  while (bytes > 0) {
    ssize_t n = ::read(fd, p, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    bytes -= static_cast<size_t>(n);
  }
  return true;
}

// Async-signal-safe pieces for the middle child, which runs between fork and
// _exit of a process that may have other threads.
char* PutNumber(char* at, unsigned long long value) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) *at++ = digits[--n];
  return at;
}

// Field 22 of /proc/<pid>/stat, 0 when it cannot be read.
unsigned long long StartTimeSafe(pid_t pid) {
  char path[48] = "/proc/";
  *PutNumber(path + 6, static_cast<unsigned long long>(pid)) = '\0';
  char* end = path;
  while (*end) ++end;
  const char kStat[] = "/stat";
  for (const char* c = kStat; *c; ++c) *end++ = *c;
  *end = '\0';
  char stat[1024];
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  ssize_t length = 0;
  for (ssize_t n; length < static_cast<ssize_t>(sizeof stat) &&
                  ((n = ::read(fd, stat + length, sizeof stat - static_cast<size_t>(length))) > 0 || (n < 0 && errno == EINTR));) {
    if (n > 0) length += n;
  }
  ::close(fd);
  ssize_t at = length;
  while (at > 0 && stat[at - 1] != ')') --at;  // after the last ')': field 3 on
  if (at == 0) return 0;
  for (int field = 2; field < 22 && at < length; ++at) {
    if (stat[at] == ' ') ++field;
  }
  unsigned long long start = 0;
  while (at < length && stat[at] >= '0' && stat[at] <= '9') start = start * 10 + static_cast<unsigned>(stat[at++] - '0');
  return start;
}

// Writes "<pid> <start time>" to `record` through `temporary` and a rename,
// so that readers never see half a record.
void WriteRecord(const char* temporary, const char* record, pid_t pid) {
  char text[64];
  char* end = PutNumber(text, static_cast<unsigned long long>(pid));
  *end++ = ' ';
  end = PutNumber(end, StartTimeSafe(pid));
  *end++ = '\n';
  const int fd = ::open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  WriteAll(fd, text, static_cast<size_t>(end - text));
  ::close(fd);
  ::rename(temporary, record);
}

// Forks twice so that the service is nobody's child here (no zombie to reap)
// and leads its own session. The middle child records the service's process
// in `record` before it ends, so that the record exists as soon as the
// process does, even if the caller dies then. Everything the children use is
// prepared before the first fork: between fork and exec only
// async-signal-safe calls run.
pid_t SpawnDetached(const std::vector<std::string>& args, const std::string& log, const std::string& workDir,
                    const std::string& record) {
  const std::string temporary = record + ".new";
  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  // Looked up before the fork: the fallback loop of the child needs it.
  const long limit = ::sysconf(_SC_OPEN_MAX);
  const int openMax = limit > 0 && limit < (1 << 20) ? static_cast<int>(limit) : (1 << 20);
  int pidPipe[2], errPipe[2];
  if (::pipe2(pidPipe, O_CLOEXEC) != 0) Fail(ErrorFromErrno(errno));
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    ::close(pidPipe[0]);
    ::close(pidPipe[1]);
    Fail(ErrorFromErrno(errno));
  }
  pid_t middle = ::fork();
  if (middle < 0) {
    int err = errno;
    for (int fd : {pidPipe[0], pidPipe[1], errPipe[0], errPipe[1]}) ::close(fd);
    Fail(ErrorFromErrno(err));
  }
  if (middle == 0) {
    ::setsid();
    // From here on this is the service manager's work, not the caller's: a
    // file size limit the caller lowered for itself (up to its hard limit)
    // must not cost the record, nor bound the service.
    rlimit fileSize;
    if (::getrlimit(RLIMIT_FSIZE, &fileSize) == 0 && fileSize.rlim_cur != fileSize.rlim_max) {
      fileSize.rlim_cur = fileSize.rlim_max;
      ::setrlimit(RLIMIT_FSIZE, &fileSize);
    }
    pid_t service = ::fork();
    if (service == 0) {
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      for (int sig : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD}) ::signal(sig, SIG_DFL);
      int in = ::open("/dev/null", O_RDONLY);
      int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (out < 0) out = ::open("/dev/null", O_WRONLY);
      if (in >= 0) ::dup2(in, 0);
      if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
      }
      if (::chdir(workDir.c_str()) != 0) {
        // stays in the caller's directory
      }
      // A service started by the service manager inherits nothing from the
      // caller: every other descriptor closes at the exec (the error pipe
      // already does, and must stay open until then).
      if (::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC) != 0) {
        for (int fd = 3; fd < openMax; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
      }
      ::execv(argv[0], argv.data());
      int err = errno;
      WriteAll(errPipe[1], &err, sizeof err);
      ::_exit(127);
    }
    if (service > 0) WriteRecord(temporary.c_str(), record.c_str(), service);
    WriteAll(pidPipe[1], &service, sizeof service);
    ::_exit(service < 0 ? 1 : 0);
  }
  ::close(pidPipe[1]);
  ::close(errPipe[1]);
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  pid_t service = -1;
  bool gotPid = ReadAll(pidPipe[0], &service, sizeof service);
  int execError = 0;
  bool execFailed = ReadAll(errPipe[0], &execError, sizeof execError);
  ::close(pidPipe[0]);
  ::close(errPipe[0]);
  if (!gotPid || service <= 0) Fail(ERROR_NOT_ENOUGH_MEMORY);
  if (execFailed) Fail(ErrorFromErrno(execError));
  return service;
}

}  // namespace

std::string ServiceStore::Directory() { return DriveC() + "/Windows/services"; }

bool ServiceStore::ValidName(const std::string& name) {
  return !name.empty() && name.size() <= 256 && name.find_first_of("/\\") == std::string::npos && name != "." &&
         name != "..";
}

bool ServiceStore::Exists(const std::string& name) {
  struct stat info;
  return ::stat(DefinitionPath(name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void ServiceStore::Create(const std::string& name, const std::string& commandLine) {
  MakeDirectories(Directory());
  int fd = ::open(DefinitionPath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) Fail(errno == EEXIST ? ERROR_SERVICE_EXISTS : ErrorFromErrno(errno));
  std::string text = commandLine + "\n";
  WriteAll(fd, text.data(), text.size());
  ::close(fd);
}

void ServiceStore::Remove(const std::string& name) {
  if (::unlink(DefinitionPath(name).c_str()) != 0) {
    Fail(errno == ENOENT ? ERROR_SERVICE_MARKED_FOR_DELETE : ErrorFromErrno(errno));
  }
  if (!RunningPid(name)) ::unlink(PidPath(name).c_str());
}

std::optional<pid_t> ServiceStore::RunningPid(const std::string& name) {
  std::ifstream in(PidPath(name));
  long long pid = 0;
  unsigned long long start = 0;
  if (!(in >> pid >> start) || pid <= 0 || pid > INT32_MAX) return std::nullopt;
  auto now = StartTime(static_cast<pid_t>(pid));
  if (!now || *now != start) return std::nullopt;
  return static_cast<pid_t>(pid);
}

void ServiceStore::Start(const std::string& name, const std::vector<std::string>& extraArgs) {
  DefinitionLock lock(name);
  if (RunningPid(name)) Fail(ERROR_SERVICE_ALREADY_RUNNING);
  std::vector<std::string> args = SplitCommandLine(CommandLineOf(name));
  if (args.empty()) Fail(ERROR_BAD_EXE_FORMAT);
  args[0] = ResolveProgram(args[0]);
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  const std::string record = PidPath(name);
  try {
    SpawnDetached(args, LogPath(name), DriveC(), record);
  } catch (...) {
    ::unlink(record.c_str());  // the process did not start, or is already gone
    throw;
  }
}

bool ServiceStore::Stop(const std::string& name) {
  DefinitionLock lock(name);
  auto pid = RunningPid(name);
  if (!pid) Fail(ERROR_SERVICE_NOT_ACTIVE);
  if (::kill(*pid, SIGTERM) != 0 && errno != ESRCH) Fail(ErrorFromErrno(errno));
  for (int i = 0; i < 500; ++i) {
    if (!RunningPid(name)) {
      ::unlink(PidPath(name).c_str());
      return true;
    }
    ::usleep(10000);
  }
  return false;
}

}  // namespace QuorWin32
