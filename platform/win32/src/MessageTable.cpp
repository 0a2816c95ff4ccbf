#include "MessageTable.h"

namespace QuorWin32 {

const char* MessageText(DWORD code) noexcept {
  switch (code) {
    case ERROR_SUCCESS: return "The operation succeeded.";
    case ERROR_INVALID_FUNCTION: return "The function is not valid for this object.";
    case ERROR_FILE_NOT_FOUND: return "The file or object was not found.";
    case ERROR_PATH_NOT_FOUND: return "The path was not found.";
    case ERROR_TOO_MANY_OPEN_FILES: return "Too many files are open.";
    case ERROR_ACCESS_DENIED: return "Access was denied.";
    case ERROR_INVALID_HANDLE: return "The handle is invalid or has been closed.";
    case ERROR_NOT_ENOUGH_MEMORY: return "Not enough memory is available for the operation.";
    case ERROR_INVALID_DATA: return "The data is invalid.";
    case ERROR_OUTOFMEMORY: return "The system is out of memory.";
    case ERROR_GEN_FAILURE: return "The operation failed in the underlying system.";
    case ERROR_HANDLE_EOF: return "The end of the file was reached.";
    case ERROR_NOT_SUPPORTED: return "The request is not supported.";
    case ERROR_FILE_EXISTS: return "The file already exists.";
    case ERROR_INVALID_PARAMETER: return "A parameter is invalid.";
    case ERROR_OPEN_FAILED: return "The object could not be opened.";
    case ERROR_DISK_FULL: return "The disk is full.";
    case ERROR_INSUFFICIENT_BUFFER: return "The buffer is too small for the data.";
    case ERROR_INVALID_NAME: return "The file, directory or object name is invalid.";
    case ERROR_MOD_NOT_FOUND: return "The module could not be found.";
    case ERROR_PROC_NOT_FOUND: return "The procedure could not be found in the module.";
    case ERROR_NOT_LOCKED: return "The object is not locked.";
    case ERROR_LOCK_FAILED: return "The object could not be locked.";
    case ERROR_BUSY: return "The object is in use.";
    case ERROR_ALREADY_EXISTS: return "An object of that name already exists.";
    case ERROR_BAD_EXE_FORMAT: return "The file is not a valid module for this platform.";
    case ERROR_FILENAME_EXCED_RANGE: return "The name is too long.";
    case ERROR_MR_MID_NOT_FOUND: return "No message text exists for that code.";
    case ERROR_INVALID_ADDRESS: return "The address is not the start of a mapped view.";
    case ERROR_INVALID_FLAGS: return "The flags are invalid.";
    case ERROR_FILE_INVALID: return "The file is empty or has changed and cannot be mapped.";
    case ERROR_INVALID_SERVICE_CONTROL: return "The service does not accept that control.";
    case ERROR_SERVICE_ALREADY_RUNNING: return "The service is already running.";
    case ERROR_SERVICE_DOES_NOT_EXIST: return "The service is not installed.";
    case ERROR_SERVICE_NOT_ACTIVE: return "The service is not running.";
    case ERROR_DATABASE_DOES_NOT_EXIST: return "The service database does not exist.";
    case ERROR_SERVICE_MARKED_FOR_DELETE: return "The service has been deleted.";
    case ERROR_SERVICE_EXISTS: return "A service of that name is already installed.";
    case ERROR_NO_UNICODE_TRANSLATION: return "The text has no valid Unicode form.";
    case ERROR_MAPPED_ALIGNMENT: return "The view offset is not a multiple of the allocation granularity.";
    case ERROR_UNKNOWN_REVISION: return "The revision is not one this layer knows.";
    case ERROR_INVALID_ACL: return "The access control list is malformed.";
    case ERROR_INVALID_SECURITY_DESCR: return "The security descriptor is malformed.";
    case ERROR_FILE_CORRUPT: return "The shared object is damaged and cannot be used.";
    case ERROR_COMMITMENT_LIMIT: return "The memory for the mapping cannot be reserved.";
    case ERROR_INVALID_WINDOW_HANDLE: return "The window handle is invalid or the window is gone.";
    case ERROR_CANNOT_FIND_WND_CLASS: return "The window class was not found.";
    case ERROR_WINDOW_OF_OTHER_THREAD: return "The window belongs to another thread.";
    case ERROR_CLASS_ALREADY_EXISTS: return "A window class of that name already exists.";
    case ERROR_CLASS_DOES_NOT_EXIST: return "The window class does not exist.";
    case ERROR_CLASS_HAS_WINDOWS: return "The window class still has windows.";
    case ERROR_INVALID_INDEX: return "The index is invalid.";
    case ERROR_INVALID_THREAD_ID: return "The thread identifier is invalid or the thread has no message queue.";
    case ERROR_TIMEOUT: return "The operation timed out.";
    case ERROR_RESOURCE_NAME_NOT_FOUND: return "The resource name was not found in the module.";
    case ERROR_RESOURCE_LANG_NOT_FOUND: return "No message text exists in that language.";
    case ERROR_NOT_ENOUGH_QUOTA: return "The message queue is full: not enough quota for the request.";
    case ERROR_INVALID_PIXEL_FORMAT: return "The pixel format is invalid.";
    case ERROR_INVALID_OPERATION: return "The operation is not valid in this state.";
    default: return nullptr;
  }
}

}  // namespace QuorWin32
