// Files and directories.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <cerrno>
#include <memory>

#include "FileObject.h"
#include "HandleTable.h"
#include "PathTranslator.h"
#include "SecurityDescriptor.h"
#include "Win32Error.h"

using namespace QuorWin32;

namespace {

bool IsDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Windows tells a missing file (2) from a missing directory on the way (3).
DWORD MissingError(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return ERROR_FILE_NOT_FOUND;
  return IsDirectory(path.substr(0, slash)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

DWORD OpenError(int err, const std::string& path) {
  if (err == ENOENT) return MissingError(path);
  if (err == EEXIST) return ERROR_FILE_EXISTS;
  return ErrorFromErrno(err);
}

std::shared_ptr<FileObject> File(HANDLE handle) {
  return HandleTable::instance().get<FileObject>(handle, ObjectKind::File);
}

}  // namespace

extern "C" {

WINBASEAPI HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                     DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
  (void)dwFlagsAndAttributes;  // attributes and caching hints have no POSIX meaning here
  (void)hTemplateFile;
  return Guarded<HANDLE>(INVALID_HANDLE_VALUE, [&]() -> HANDLE {
    if (!lpFileName) Fail(ERROR_INVALID_PARAMETER);
    // POSIX has no mandatory share modes: they are checked, then ignored.
    if (dwShareMode & ~(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) Fail(ERROR_INVALID_PARAMETER);
    const bool read = dwDesiredAccess & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA);
    const bool write = dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA);
    int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
    switch (dwCreationDisposition) {
      case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
      case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
      case OPEN_EXISTING: break;
      case OPEN_ALWAYS: flags |= O_CREAT; break;
      case TRUNCATE_EXISTING:
        if (!write) Fail(ERROR_INVALID_PARAMETER);
        flags |= O_TRUNC;
        break;
      default: Fail(ERROR_INVALID_PARAMETER);
    }
    const std::string path = TranslatePath(lpFileName);
    const auto mode = ModeFor(lpSecurityAttributes, ObjectClass::File);

    struct stat before;
    const bool existed = ::stat(path.c_str(), &before) == 0;
    if (existed && S_ISDIR(before.st_mode)) Fail(ERROR_ACCESS_DENIED);
    int fd = ::open(path.c_str(), flags, mode ? *mode : 0666);
    if (fd < 0) Fail(OpenError(errno, path));
    struct stat info;
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
      ::close(fd);
      Fail(ERROR_ACCESS_DENIED);
    }
    if (!existed && mode) ::fchmod(fd, *mode);  // exactly what the DACL grants, umask or not
    HANDLE handle;
    try {
      handle = HandleTable::instance().add(std::make_shared<FileObject>(fd, read, write));
    } catch (...) {
      ::close(fd);
      throw;
    }
    // Windows reports whether an "always" disposition met an existing file.
    const bool always = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS;
    SetError(always && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
  });
}

WINBASEAPI DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  return Guarded<DWORD>(INVALID_FILE_SIZE, [&]() -> DWORD {
    auto file = File(hFile);
    struct stat info;
    if (::fstat(file->fd(), &info) != 0) Fail(ErrorFromErrno(errno));
    const auto size = static_cast<uint64_t>(info.st_size);
    if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
    // A low part of 0xFFFFFFFF is a valid size; the cleared error tells it apart.
    SetError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
  });
}

WINBASEAPI BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                LPDWORD lpNumberOfBytesRead, void* lpOverlapped) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
    auto file = File(hFile);
    // Overlapped I/O is not offered; without it the count pointer is required.
    if (lpOverlapped || !lpNumberOfBytesRead || (!lpBuffer && nNumberOfBytesToRead > 0)) {
      Fail(ERROR_INVALID_PARAMETER);
    }
    if (!file->canRead()) Fail(ERROR_ACCESS_DENIED);
    DWORD done = 0;
    auto* out = static_cast<char*>(lpBuffer);
    while (done < nNumberOfBytesToRead) {
      ssize_t n = ::read(file->fd(), out + done, nNumberOfBytesToRead - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail(ErrorFromErrno(errno));
      if (n == 0) break;  // end of file: success with fewer bytes, as Windows reads files
      done += static_cast<DWORD>(n);
    }
    *lpNumberOfBytesRead = done;
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                 LPDWORD lpNumberOfBytesWritten, void* lpOverlapped) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
    auto file = File(hFile);
    if (lpOverlapped || !lpNumberOfBytesWritten || (!lpBuffer && nNumberOfBytesToWrite > 0)) {
      Fail(ERROR_INVALID_PARAMETER);
    }
    if (!file->canWrite()) Fail(ERROR_ACCESS_DENIED);
    DWORD done = 0;
    const auto* in = static_cast<const char*>(lpBuffer);
    while (done < nNumberOfBytesToWrite) {
      ssize_t n = ::write(file->fd(), in + done, nNumberOfBytesToWrite - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *lpNumberOfBytesWritten = done;
        Fail(ErrorFromErrno(errno));
      }
      done += static_cast<DWORD>(n);
    }
    *lpNumberOfBytesWritten = done;
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    if (!lpPathName) Fail(ERROR_INVALID_PARAMETER);
    std::string path = TranslatePath(lpPathName);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const auto mode = ModeFor(lpSecurityAttributes, ObjectClass::Directory);
    if (::mkdir(path.c_str(), mode ? *mode : 0777) != 0) {
      int err = errno;
      if (err == EEXIST) Fail(ERROR_ALREADY_EXISTS);
      if (err == ENOENT) Fail(ERROR_PATH_NOT_FOUND);
      Fail(ErrorFromErrno(err));
    }
    if (mode && ::chmod(path.c_str(), *mode) != 0) Fail(ErrorFromErrno(errno));
    return TRUE;
  });
}

}  // extern "C"
