#include "StaleSweep.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <set>
#include <string>

#include "ObjectLayout.h"

namespace QuorWin32 {

namespace {

// True when `file` (a name in /dev/shm) is one of this layer's objects and no
// instance holds it. Other files that happen to share the prefix are left
// alone: only a complete header of ours marks an object.
bool Stale(const std::string& file) {
  const std::string shmName = "/" + file;
  int fd = ::shm_open(shmName.c_str(), O_RDONLY | O_NOFOLLOW, 0);
  if (fd < 0) return false;  // gone, or not ours to read
  ObjectHeader header{};
  bool stale = ::pread(fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
               header.magic == kObjectMagic && header.version == kObjectVersion &&
               (header.kind == static_cast<uint16_t>(SharedKind::Mapping) ||
                header.kind == static_cast<uint16_t>(SharedKind::Event)) &&
               ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return stale;
}

// The sweep's progress. It lives for the whole process and is never
// destroyed: threads a host leaves running (or detached ones) open objects
// while exit() runs the static destructors, and a destroyed cursor would be
// written through freed memory.
struct SweepState {
  std::mutex mutex;
  std::chrono::steady_clock::time_point last;
  bool ran = false;
  std::string cursor;  // the last name probed; "" starts over
};

SweepState& State() {
  static SweepState* state = new SweepState;
  return *state;
}

}  // namespace

void StaleSweep::step() noexcept {
  try {
    SweepState& state = State();
    auto& last = state.last;
    auto& ran = state.ran;
    auto& cursor = state.cursor;
    std::lock_guard<std::mutex> guard(state.mutex);
    const auto now = std::chrono::steady_clock::now();
    if (ran && now - last < std::chrono::milliseconds(kIntervalMs)) return;
    ran = true;
    last = now;

    DIR* dir = ::opendir("/dev/shm");
    if (!dir) return;
    std::set<std::string> batch;  // the first kProbesPerStep names after the cursor
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name(entry->d_name);
      if (!name.starts_with("quor.") || name <= cursor) continue;
      if (static_cast<int>(batch.size()) == kProbesPerStep) {
        if (name >= *batch.rbegin()) continue;
        batch.erase(std::prev(batch.end()));
      }
      batch.emplace(name);
    }
    ::closedir(dir);

    for (const auto& name : batch) {
      if (Stale(name)) ::shm_unlink(("/" + name).c_str());
    }
    cursor = static_cast<int>(batch.size()) < kProbesPerStep ? std::string() : *batch.rbegin();
  } catch (...) {
    // Out of memory: the next step tries again.
  }
}

}  // namespace QuorWin32
