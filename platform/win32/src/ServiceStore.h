// Services as definition files on the C: drive, and their processes.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace QuorWin32 {

// A service NAME is the file C:\Windows\services\NAME.service whose first
// line that is neither blank nor a "#" comment is the command line to run.
// A started service's process is recorded in NAME.pid ("<pid> <start time>",
// the start time being field 22 of /proc/<pid>/stat, so that a reused pid is
// not taken for the service); its stdout and stderr go to NAME.log, stdin is
// /dev/null. Start and stop hold an exclusive flock on the definition file,
// so two processes never start one service twice.
class ServiceStore {
 public:
  static std::string Directory();
  // Non-empty, at most 256 bytes, no "/" or "\", not "." or "..".
  static bool ValidName(const std::string& name);
  static bool Exists(const std::string& name);

  // ERROR_SERVICE_EXISTS when there is a definition already.
  static void Create(const std::string& name, const std::string& commandLine);
  // ERROR_SERVICE_MARKED_FOR_DELETE when the definition is gone already.
  static void Remove(const std::string& name);

  // The pid of the service's live process, if it has one.
  static std::optional<pid_t> RunningPid(const std::string& name);
  // Spawns the command line (plus `extraArgs`) detached, in its own session.
  // ERROR_SERVICE_ALREADY_RUNNING while the recorded process lives.
  static void Start(const std::string& name, const std::vector<std::string>& extraArgs);
  // SIGTERM, then up to 5 s for the process to end; true when it has ended.
  // ERROR_SERVICE_NOT_ACTIVE when it does not run.
  static bool Stop(const std::string& name);
};

}  // namespace QuorWin32
