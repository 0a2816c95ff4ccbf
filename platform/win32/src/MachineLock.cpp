#include "MachineLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "Win32Error.h"

namespace QuorWin32 {

MachineLock::MachineLock() {
  fd_ = ::open("/dev/shm", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) Fail(ErrorFromErrno(errno));
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      int err = errno;
      ::close(fd_);
      Fail(ErrorFromErrno(err));
    }
  }
}

MachineLock::~MachineLock() { ::close(fd_); }  // closing releases the flock

}  // namespace QuorWin32
