#include "Win32Error.h"

#include <cerrno>

namespace QuorWin32 {

namespace {
thread_local DWORD tLastError = ERROR_SUCCESS;
}

void SetError(DWORD code) noexcept { tLastError = code; }

DWORD ErrorFromErrno(int err) noexcept {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    default: return ERROR_GEN_FAILURE;
  }
}

}  // namespace QuorWin32

extern "C" {

WINBASEAPI DWORD WINAPI GetLastError(void) { return QuorWin32::tLastError; }
WINBASEAPI void WINAPI SetLastError(DWORD dwErrCode) { QuorWin32::tLastError = dwErrCode; }

}  // extern "C"
