#include "MemoryReservation.h"

#include <fcntl.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Win32Error.h"

namespace QuorWin32 {

namespace {

// MemAvailable + SwapFree from /proc/meminfo, in bytes; UINT64_MAX if unknown.
uint64_t MachineAvailable() {
  FILE* in = std::fopen("/proc/meminfo", "re");
  if (!in) return UINT64_MAX;
  uint64_t total = 0;
  int found = 0;
  char line[256];
  while (std::fgets(line, sizeof line, in)) {
    unsigned long long kib;
    if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1 || std::sscanf(line, "SwapFree: %llu kB", &kib) == 1) {
      total += kib * 1024;
      ++found;
    }
  }
  std::fclose(in);
  return found == 2 ? total : UINT64_MAX;
}

}  // namespace

void ReserveMemory(int fd, uint64_t length) {
  if (length == 0) return;
  struct statvfs fs;
  if (::fstatvfs(fd, &fs) == 0 && fs.f_blocks != 0 &&
      length / fs.f_frsize >= static_cast<uint64_t>(fs.f_bavail)) {
    Fail(ERROR_COMMITMENT_LIMIT);
  }
  if (length > MachineAvailable()) Fail(ERROR_COMMITMENT_LIMIT);
  if (length > static_cast<uint64_t>(INT64_MAX)) Fail(ERROR_COMMITMENT_LIMIT);
  int err;
  do {
    err = ::posix_fallocate(fd, 0, static_cast<off_t>(length));
  } while (err == EINTR);
  if (err == 0) return;
  if (err == ENOSPC || err == EFBIG || err == EDQUOT) Fail(ERROR_COMMITMENT_LIMIT);
  if (err == ENOMEM) Fail(ERROR_NOT_ENOUGH_MEMORY);
  Fail(ErrorFromErrno(err));
}

}  // namespace QuorWin32
