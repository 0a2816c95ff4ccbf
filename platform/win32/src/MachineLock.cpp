#include "MachineLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Win32Error.h"

namespace QuorWin32 {

MachineLock::MachineLock() {
  fd_ = ::shm_open("/quor.lock", O_RDWR | O_CREAT | O_EXCL, 0666);
  if (fd_ >= 0) {
    ::fchmod(fd_, 0666);  // every user's processes share the lock
  } else if (errno == EEXIST) {
    fd_ = ::shm_open("/quor.lock", O_RDWR, 0);
    if (fd_ < 0 && errno == EACCES) fd_ = ::shm_open("/quor.lock", O_RDONLY, 0);
  }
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
