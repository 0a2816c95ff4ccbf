#include "tools/trace/TraceWriter.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace QuorTrace {
namespace {

// Events are written out in chunks of about this size; a hook costs a
// formatted append under the mutex otherwise.
constexpr size_t kFlushBytes = 64 * 1024;

int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

pid_t CurrentThreadId() { return pid_t(syscall(SYS_gettid)); }

// Thread and process names are whatever the program set, cut to 15 bytes by
// the kernel (possibly inside a UTF-8 sequence): keep printable ASCII only so
// that the file stays valid JSON.
void AppendJsonString(std::string& out, const char* text) {
  out += '"';
  for (const char* p = text; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c >= 0x7f) {
      out += '?';
    } else {
      out += char(c);
    }
  }
  out += '"';
}

void AppendMetadata(std::string& out, const char* what, pid_t pid, pid_t tid, const char* name) {
  char head[160];
  std::snprintf(head, sizeof head, "{\"name\":\"%s\",\"ph\":\"M\",\"pid\":%d,\"tid\":%d,\"args\":{\"name\":", what,
                int(pid), int(tid));
  out += head;
  AppendJsonString(out, name);
  out += "}}";
}

}  // namespace

std::string TraceFilePath() {
  if (const char* path = std::getenv("QUOR_TRACE_FILE"); path && *path) return path;
  return "quor-trace-" + std::to_string(getpid()) + ".json";
}

TraceWriter& TraceWriter::instance() noexcept {
  alignas(TraceWriter) static unsigned char storage[sizeof(TraceWriter)];
  static TraceWriter* const writer = new (storage) TraceWriter();
  return *writer;
}

void TraceWriter::record(const char* name, Phase phase, int64_t a, int64_t b) noexcept {
  record(name, phase, "a", a, "b", b);
}

void TraceWriter::setPath(std::string path) {
  std::lock_guard<std::mutex> lock(mutex_);
  path_ = std::move(path);
}

void TraceWriter::record(const char* name, Phase phase, const char* nameA, int64_t a, const char* nameB,
                         int64_t b) noexcept {
  // Taken before the lock, so that waiting for another thread's append does
  // not shift this event.
  const int64_t ts = MonotonicNs();
  const pid_t tid = CurrentThreadId();
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_ || !openLocked()) return;
    nameThreadLocked(tid);
    char event[320];
    int length = std::snprintf(event, sizeof event,
                               ",\n{\"name\":\"%s\",\"cat\":\"quor\",\"ph\":\"%c\",%s\"ts\":%" PRId64 ".%03d,"
                               "\"pid\":%d,\"tid\":%d,\"args\":{\"%s\":%" PRId64 ",\"%s\":%" PRId64 "}}",
                               name, char(phase), phase == Phase::Instant ? "\"s\":\"t\"," : "", ts / 1000,
                               int(ts % 1000), int(pid_), int(tid), nameA, a, nameB, b);
    if (length <= 0 || size_t(length) >= sizeof event) return;
    buffer_.append(event, size_t(length));
    if (buffer_.size() >= kFlushBytes) flushLocked();
  } catch (...) {
    // Out of memory: the event is lost, the caller is not.
  }
}

void TraceWriter::close() noexcept {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return;
  closed_ = true;
  if (fd_ >= 0) {
    try {
      buffer_ += "\n]\n";
    } catch (...) {
    }
    flushLocked();
    ::close(fd_);
    fd_ = -1;
  }
  std::string().swap(buffer_);
  std::vector<pid_t>().swap(namedThreads_);
}

bool TraceWriter::openLocked() {
  if (fd_ >= 0) return true;
  if (failed_) return false;
  const std::string path = path_.empty() ? TraceFilePath() : path_;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    failed_ = true;
    std::fprintf(stderr, "quor-trace: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  pid_ = getpid();
  buffer_ += "[\n";
  AppendMetadata(buffer_, "process_name", pid_, pid_, program_invocation_short_name);
  return true;
}

void TraceWriter::nameThreadLocked(pid_t tid) {
  if (std::find(namedThreads_.begin(), namedThreads_.end(), tid) != namedThreads_.end()) return;
  namedThreads_.push_back(tid);
  char name[64] = "";
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0 || !name[0]) return;
  buffer_ += ",\n";
  AppendMetadata(buffer_, "thread_name", pid_, tid, name);
}

void TraceWriter::flushLocked() {
  size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t written = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;  // disk full or closed: what is left is lost
    done += size_t(written);
  }
  buffer_.clear();
}

}  // namespace QuorTrace
