// The trace file: Chrome trace-event JSON in the array form, which trace
// viewers open even when the closing bracket is missing after a crash.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace QuorTrace {

enum class Phase : char { Instant = 'i', Begin = 'B', End = 'E' };

class TraceWriter {
 public:
  // The one writer of the process. It lives in static storage and is never
  // destroyed, so a hook called by another thread while the process exits
  // finds it intact (and has its event dropped once the file is closed).
  static TraceWriter& instance() noexcept;

  // Any thread. Appends one event to the buffer, opening the file at the
  // first event; `name` must be a JSON-safe text (the hook names are).
  void record(const char* name, Phase phase, int64_t a, int64_t b) noexcept;
  // The same with the arguments' names (JSON-safe texts too), for events
  // whose arguments a reader of the timeline should not have to look up.
  void record(const char* name, Phase phase, const char* nameA, int64_t a, const char* nameB, int64_t b) noexcept;

  // The file to write instead of TraceFilePath(); only before the first event.
  void setPath(std::string path);

  // Writes what is buffered and the closing bracket, and frees every
  // allocation (the library may be unloaded afterwards). Later events are
  // dropped. Called when the library is unloaded or the process exits.
  void close() noexcept;

  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

 private:
  TraceWriter() = default;
  ~TraceWriter() = default;

  // All of these run under mutex_.
  bool openLocked();
  void nameThreadLocked(pid_t tid);
  void flushLocked();

  std::mutex mutex_;
  std::string path_;
  std::string buffer_;
  std::vector<pid_t> namedThreads_;
  int fd_ = -1;
  bool failed_ = false;
  bool closed_ = false;
  pid_t pid_ = 0;
};

// The file the events go to: $QUOR_TRACE_FILE, or quor-trace-<pid>.json in
// the working directory.
std::string TraceFilePath();

}  // namespace QuorTrace
