#include "common/logging/SideLog.h"

#include <filesystem>

#include "common/logging/LogStream.h"
#include "common/platform/Paths.h"

namespace Quor {

namespace {
// The path is UTF-8; a narrow path would be taken in the ANSI code page on
// Windows.
std::filesystem::path NativePath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
}  // namespace

// Both files live for the whole process and are never destroyed: threads
// the host leaves running may still log while exit() runs the static
// destructors.
SideLog& SideLog::perf() {
  static SideLog* log = new SideLog(ExePath(true) + ".Perf.Log");
  return *log;
}

SideLog& SideLog::research() {
  static SideLog* log = new SideLog(ExePath(true) + ".Research.Log");
  return *log;
}

SideLog::SideLog(const std::string& path) : path_(path) {
  // The standard library opens files shared for reading and writing, so other
  // processes can follow the file while it is written.
  stream_.open(NativePath(path), std::ios::out | std::ios::trunc | std::ios::binary);
  if (!stream_) LogStream(LogLevel::Error, "Unable to open log file: ") << path;
}

void SideLog::append(std::string_view text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!stream_) return;
  stream_ << text << '\n';
  stream_.flush();
}

}  // namespace Quor
