// One plain text file beside the host executable for each side level (Perf,
// Research): the text of every message and a line feed, nothing else.
#pragma once

#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

namespace Quor {

class SideLog {
 public:
  // ExePath(true) + ".Perf.Log" / ".Research.Log", opened (truncated) at the
  // first message of the level, closed by the static destructor at exit.
  static SideLog& perf();
  static SideLog& research();

  // Opens the file, truncating it; a failure is logged at level Error and
  // leaves the log dropping every message.
  explicit SideLog(const std::string& path);

  // Never blocks on anything but this file's mutex. Each line is flushed, so
  // the file is complete however the process ends.
  void append(std::string_view text);

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::mutex mutex_;
  std::ofstream stream_;
};

}  // namespace Quor
