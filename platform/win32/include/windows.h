/* Stand-in for the subset of the Win32 API that the module and the stand-in
 * programs call, implemented over POSIX by libquor-win32.so. Names, types,
 * sizes and values are the real ones, so that the real header replaces this
 * one in the Windows build. */
#ifndef QUOR_STANDIN_WINDOWS_H
#define QUOR_STANDIN_WINDOWS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define WINAPI
#define APIENTRY
/* Keeps the functions exported even when the library is built with hidden visibility as its
   default. */
#define WINBASEAPI __attribute__((visibility("default")))
#define VOID void
#define CONST const

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
/* Fixed at 32 bits because a plain long has 64 on 64-bit Linux, which would change the layout of
   the structures below. */
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t UINT;
typedef int32_t INT;
/* An int rather than a bool: any nonzero value means true, so test against FALSE and not against
   TRUE. */
typedef int BOOL;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
/* The pointer-sized integers are fixed at 64 bits, so these headers suit 64-bit targets only. */
typedef int64_t LONG_PTR;
typedef uint64_t ULONG_PTR;
typedef int64_t INT_PTR;
typedef uint64_t UINT_PTR;
typedef uint64_t DWORD_PTR;
typedef uint64_t SIZE_T;
/* Signed on purpose of the format: the top bit marks failure, and SUCCEEDED and FAILED just test
   the sign. */
typedef int32_t HRESULT;
typedef char CHAR;
#ifdef __cplusplus
/* Literals for it are written u"...", not L"...", as wchar_t has four bytes on Linux. The C branch
   below has the same size, so both languages agree on the layout. */
typedef char16_t WCHAR; /* UTF-16 code unit, as on Windows */
#else
typedef uint16_t WCHAR;
#endif

/* Files, mappings, events and global memory share this untyped pointer, so the compiler cannot
   tell one kind from another. */
typedef void* HANDLE;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef void* HLOCAL;
typedef BOOL* LPBOOL;
typedef DWORD* LPDWORD;
typedef DWORD* PDWORD;
typedef ULONG* PULONG;
typedef LONG* PLONG;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef WCHAR* LPWSTR;
typedef WCHAR* PWSTR;
typedef const WCHAR* LPCWSTR;
typedef const WCHAR* PCWSTR;

typedef struct HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
/* Closed with CloseServiceHandle. It still converts silently to HANDLE, so passing one to
   CloseHandle compiles. */
typedef struct SC_HANDLE__* SC_HANDLE;
/* A placeholder signature: cast to the function's real type before calling. */
typedef INT_PTR(WINAPI* FARPROC)(void);

#define TRUE 1
#define FALSE 0
/* Counts the terminating NUL, which leaves 259 characters for the path. */
#define MAX_PATH 260
#define INFINITE 0xFFFFFFFFu
/* All bits set, not null. CreateFileW reports failure with this value, whereas the mapping and
   event functions return null, so each needs its own test. */
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
/* Also a possible low half of a real size above 4 GiB; when the high half is requested,
   GetLastError tells the two apart. */
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFFu)

/* Both views share the same eight bytes, low half first, which matches a little-endian machine: a
   QuadPart of 0x100000002 reads as LowPart 2 and HighPart 1. */
typedef union _LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;

/* Counts 100-nanosecond steps since 1601. It is aligned to four bytes only, so join the halves by
   shifting rather than casting its address to a 64-bit pointer. */
typedef struct _FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
} FILETIME, *LPFILETIME;

typedef struct _LUID {
  DWORD LowPart;
  LONG HighPart;
} LUID, *PLUID;

/* Sixteen bytes without padding (4 + 2 + 2 + 8). The first three fields are integers, so on a
   little-endian machine their bytes lie in reverse of the usual text form. */
typedef struct _GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
} GUID, IID, CLSID;

typedef struct _SECURITY_ATTRIBUTES {
  /* Callers set this to the size of the structure, 24 bytes here with the padding around the
     pointer and at the end. */
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

/* Only the eight-byte header: the entries follow it directly in memory. AclSize covers header and
   entries together, AceCount says how many entries to walk. */
typedef struct _ACL {
  BYTE AclRevision;
  BYTE Sbz1;
  WORD AclSize;
  WORD AceCount;
  WORD Sbz2;
} ACL, *PACL;
typedef void* PSID;

/* The absolute form: the parts are separate blocks reached by pointer and must outlive it. With
   four bytes of padding after Control it takes 40 bytes, against 20 for the self-relative form
   below. */
typedef struct _SECURITY_DESCRIPTOR {
  BYTE Revision;
  BYTE Sbz1;
  WORD Control;
  PSID Owner;
  PSID Group;
  PACL Sacl;
  PACL Dacl;
} SECURITY_DESCRIPTOR, *PISECURITY_DESCRIPTOR;
/* Untyped because it may point at either form; SE_SELF_RELATIVE in Control tells which one. */
typedef void* PSECURITY_DESCRIPTOR;
#define SECURITY_DESCRIPTOR_REVISION 1
#define SECURITY_DESCRIPTOR_MIN_LENGTH sizeof(SECURITY_DESCRIPTOR)

/* The self-relative form (what the string converter returns): offsets from
 * the start of the descriptor instead of pointers, 0 for an absent part. */
typedef struct _SECURITY_DESCRIPTOR_RELATIVE {
  BYTE Revision;
  BYTE Sbz1;
  /* At byte 2 in both forms, so it can be read before the form is known. */
  WORD Control;
  DWORD Owner;
  DWORD Group;
  DWORD Sacl;
  DWORD Dacl;
} SECURITY_DESCRIPTOR_RELATIVE, *PISECURITY_DESCRIPTOR_RELATIVE;

#define SE_OWNER_DEFAULTED 0x0001
#define SE_GROUP_DEFAULTED 0x0002
/* Without this flag the Dacl field is not considered. With it, a null DACL grants everyone full
   access, while a DACL with no entries grants nobody access. */
#define SE_DACL_PRESENT 0x0004
#define SE_DACL_DEFAULTED 0x0008
#define SE_DACL_PROTECTED 0x1000
#define SE_SELF_RELATIVE 0x8000

#define ACL_REVISION 2
typedef struct _ACE_HEADER {
  BYTE AceType;
  BYTE AceFlags;
  /* Size of the whole entry including its SID; adding it to the entry's address gives the next
     entry. */
  WORD AceSize;
} ACE_HEADER, *PACE_HEADER;
typedef struct _ACCESS_ALLOWED_ACE {
  ACE_HEADER Header;
  DWORD Mask;
  /* The first four bytes of the SID itself, not a pointer or offset. An entry's size is therefore
     sizeof(ACCESS_ALLOWED_ACE) less this field plus the SID's length: for a 12-byte SID, 12 - 4 +
     12 = 20. */
  DWORD SidStart;
} ACCESS_ALLOWED_ACE, *PACCESS_ALLOWED_ACE;
#define ACCESS_ALLOWED_ACE_TYPE 0x0
#define ACCESS_DENIED_ACE_TYPE 0x1
/* The inheritance flags combine by OR: 0x3 passes an entry on to both files and subdirectories. */
#define OBJECT_INHERIT_ACE 0x1
#define CONTAINER_INHERIT_ACE 0x2
#define NO_PROPAGATE_INHERIT_ACE 0x4
/* The entry serves only to be inherited and does not apply to the object that carries it. */
#define INHERIT_ONLY_ACE 0x8
#define INHERITED_ACE 0x10

/* Access rights */
#define FILE_READ_DATA 0x0001u
#define FILE_WRITE_DATA 0x0002u
#define FILE_APPEND_DATA 0x0004u
#define FILE_EXECUTE 0x0020u
#define FILE_ALL_ACCESS 0x001F01FFu
#define FILE_GENERIC_READ 0x00120089u
/* Already a specific mask, holding FILE_WRITE_DATA, FILE_APPEND_DATA and SYNCHRONIZE among its
   bits. The GENERIC_ values are single bits that have to be mapped to such a mask before an access
   check. */
#define FILE_GENERIC_WRITE 0x00120116u
#define FILE_GENERIC_EXECUTE 0x001200A0u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#define MAXIMUM_ALLOWED 0x02000000u

/* Error codes */
#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_DATA 13L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_GEN_FAILURE 31L
#define ERROR_HANDLE_EOF 38L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_OPEN_FAILED 110L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_NOT_LOCKED 158L
#define ERROR_LOCK_FAILED 167L
#define ERROR_BUSY 170L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_BAD_EXE_FORMAT 193L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_MR_MID_NOT_FOUND 317L
#define ERROR_INVALID_ADDRESS 487L
#define ERROR_INVALID_FLAGS 1004L
#define ERROR_FILE_INVALID 1006L
#define ERROR_INVALID_SERVICE_CONTROL 1052L
#define ERROR_SERVICE_REQUEST_TIMEOUT 1053L
#define ERROR_SERVICE_NO_THREAD 1054L
#define ERROR_SERVICE_ALREADY_RUNNING 1056L
#define ERROR_SERVICE_DISABLED 1058L
#define ERROR_SERVICE_DOES_NOT_EXIST 1060L
#define ERROR_SERVICE_NOT_ACTIVE 1062L
#define ERROR_DATABASE_DOES_NOT_EXIST 1065L
#define ERROR_SERVICE_MARKED_FOR_DELETE 1072L
#define ERROR_SERVICE_EXISTS 1073L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_MAPPED_ALIGNMENT 1132L
#define ERROR_UNKNOWN_REVISION 1305L
#define ERROR_INVALID_ACL 1336L
#define ERROR_INVALID_SECURITY_DESCR 1338L
#define ERROR_FILE_CORRUPT 1392L
#define ERROR_COMMITMENT_LIMIT 1455L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_WINDOW_OF_OTHER_THREAD 1408L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_INVALID_INDEX 1413L
#define ERROR_INVALID_THREAD_ID 1444L
#define ERROR_TIMEOUT 1460L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_RESOURCE_LANG_NOT_FOUND 1815L
#define ERROR_NOT_ENOUGH_QUOTA 1816L
#define ERROR_INVALID_PIXEL_FORMAT 2000L
#define ERROR_INVALID_OPERATION 4317L

/* HRESULT */
#define S_OK ((HRESULT)0)
/* A success code, so SUCCEEDED accepts it but a comparison with S_OK does not. */
#define S_FALSE ((HRESULT)1)
#define E_FAIL ((HRESULT)0x80004005)
/* The form HRESULT_FROM_WIN32 gives to ERROR_INVALID_PARAMETER: 87 is 0x57, under facility 7 and
   the failure bit. */
#define E_INVALIDARG ((HRESULT)0x80070057)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#define FACILITY_WIN32 7
/* ERROR_ACCESS_DENIED (5) becomes 0x80070005. Zero stays S_OK, and a value that is already a
   failing HRESULT passes through unchanged. The argument is evaluated twice, so give it a variable
   rather than a call. */
#define HRESULT_FROM_WIN32(x) \
  ((HRESULT)(x) <= 0 ? ((HRESULT)(x)) : ((HRESULT)(((x)&0x0000FFFF) | (FACILITY_WIN32 << 16) | 0x80000000)))

/* Files */
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u
/* The dispositions are alternatives, not flags: 3 is OPEN_EXISTING, not the first two combined. */
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_NORMAL 0x00000080u

/* File mappings */
#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
/* Writes go to private pages and never reach the file. */
#define PAGE_WRITECOPY 0x08u
#define SEC_COMMIT 0x08000000u
#define FILE_MAP_COPY 0x0001u
#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
#define FILE_MAP_ALL_ACCESS 0x000F001Fu

/* Events and waits */
#define SYNCHRONIZE 0x00100000u
#define EVENT_MODIFY_STATE 0x0002u
#define EVENT_ALL_ACCESS 0x001F0003u
/* Zero, so a satisfied wait looks false in a condition; compare the result by name. */
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

/* Messages of the system */
#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100u
/* Leaves sequences such as %1 in the text as they are; without it they are filled from Arguments. */
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_STRING 0x00000400u
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u
#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_ENGLISH_US 0x01
/* English (US) is (0x01 << 10) | 0x09 = 0x0409, and PRIMARYLANGID masks the low ten bits to get
   0x09 back. */
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
#define PRIMARYLANGID(lgid) ((WORD)(lgid)&0x3ff)
#define LMEM_FIXED 0x0000u
#define LMEM_MOVEABLE 0x0002u
#define LMEM_ZEROINIT 0x0040u
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define GMEM_FIXED 0x0000u
/* The handle is then not the address of the memory; GlobalLock gives that. With GMEM_FIXED the two
   are the same. */
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

/* Service control manager */
#define SC_MANAGER_CONNECT 0x0001u
#define SC_MANAGER_CREATE_SERVICE 0x0002u
#define SC_MANAGER_ENUMERATE_SERVICE 0x0004u
#define SC_MANAGER_QUERY_LOCK_STATUS 0x0010u
#define SC_MANAGER_ALL_ACCESS 0x000F003Fu
/* Same value as SC_MANAGER_CONNECT: rights on a service and rights on the manager are separate
   sets, so use each only with its own kind of handle. */
#define SERVICE_QUERY_CONFIG 0x0001u
#define SERVICE_QUERY_STATUS 0x0004u
#define SERVICE_START 0x0010u
#define SERVICE_STOP 0x0020u
#define SERVICE_INTERROGATE 0x0080u
#define DELETE 0x00010000u
#define SERVICE_ALL_ACCESS 0x000F01FFu
#define SERVICE_WIN32_OWN_PROCESS 0x00000010u
#define SERVICE_DEMAND_START 0x00000003u
#define SERVICE_ERROR_NORMAL 0x00000001u
/* Control codes, accepted-control bits and states are separate sets whose values overlap: 1 is a
   stop request here, SERVICE_ACCEPT_STOP as a bit and SERVICE_STOPPED as a state. */
#define SERVICE_CONTROL_STOP 0x00000001u
#define SERVICE_CONTROL_INTERROGATE 0x00000004u
#define SERVICE_ACCEPT_STOP 0x00000001u
#define SERVICE_STOPPED 0x00000001u
#define SERVICE_START_PENDING 0x00000002u
#define SERVICE_STOP_PENDING 0x00000003u
#define SERVICE_RUNNING 0x00000004u

typedef struct _SERVICE_STATUS {
  DWORD dwServiceType;
  DWORD dwCurrentState;
  DWORD dwControlsAccepted;
  DWORD dwWin32ExitCode;
  DWORD dwServiceSpecificExitCode;
  /* The check point and wait hint have meaning only in a pending state: a rising check point shows
     progress, and the hint is in milliseconds. */
  DWORD dwCheckPoint;
  DWORD dwWaitHint;
} SERVICE_STATUS, *LPSERVICE_STATUS;

/* Errors */
WINBASEAPI DWORD WINAPI GetLastError(void);
/* The code is kept per thread, and later calls may replace it, so read it straight after the
   failure. */
WINBASEAPI void WINAPI SetLastError(DWORD dwErrCode);
/* With FORMAT_MESSAGE_ALLOCATE_BUFFER, lpBuffer is really the address of an LPWSTR, cast; the text
   stored there is freed with LocalFree. */
WINBASEAPI DWORD WINAPI FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                                       LPWSTR lpBuffer, DWORD nSize, void* Arguments);
WINBASEAPI HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes);
/* Returns null on success and the handle itself on failure. */
WINBASEAPI HLOCAL WINAPI LocalFree(HLOCAL hMem);
WINBASEAPI HANDLE WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
WINBASEAPI LPVOID WINAPI GlobalLock(HANDLE hMem);
/* Also returns FALSE when the last lock is released; only a last error other than NO_ERROR makes
   that a failure. */
WINBASEAPI BOOL WINAPI GlobalUnlock(HANDLE hMem);
WINBASEAPI SIZE_T WINAPI GlobalSize(HANDLE hMem);
WINBASEAPI HANDLE WINAPI GlobalFree(HANDLE hMem);

/* Handles */
WINBASEAPI BOOL WINAPI CloseHandle(HANDLE hObject);

/* Files and directories */
WINBASEAPI HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                     DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
WINBASEAPI DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
/* The end of a file is not an error: the call succeeds with zero bytes read. */
WINBASEAPI BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                LPDWORD lpNumberOfBytesRead, void* lpOverlapped);
WINBASEAPI BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                 LPDWORD lpNumberOfBytesWritten, void* lpOverlapped);
WINBASEAPI BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);

/* Security descriptors */
WINBASEAPI BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision);
/* Stores the pointer without copying the list, so the ACL must live as long as the descriptor is
   used. */
WINBASEAPI BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent,
                                                 PACL pDacl, BOOL bDaclDefaulted);

/* File mappings */
WINBASEAPI HANDLE WINAPI CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes,
                                            DWORD flProtect, DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow,
                                            LPCWSTR lpName);
/* INVALID_HANDLE_VALUE as the file asks for memory with no file behind it. An existing name still
   yields a handle, with ERROR_ALREADY_EXISTS as the last error, so check that to learn who created
   it. */
WINBASEAPI HANDLE WINAPI CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes,
                                            DWORD flProtect, DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow,
                                            LPCSTR lpName);
WINBASEAPI HANDLE WINAPI OpenFileMappingA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
WINBASEAPI HANDLE WINAPI OpenFileMappingW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
/* The offset must be a multiple of the allocation granularity, else ERROR_MAPPED_ALIGNMENT; a size
   of zero maps through to the end. */
WINBASEAPI LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                                       DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap);
WINBASEAPI BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress);

/* Events */
WINBASEAPI HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                                      LPCWSTR lpName);
WINBASEAPI HANDLE WINAPI OpenEventW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
WINBASEAPI BOOL WINAPI SetEvent(HANDLE hEvent);
WINBASEAPI BOOL WINAPI ResetEvent(HANDLE hEvent);
/* A satisfied wait resets an auto-reset event, so one SetEvent releases one waiter. A timeout of 0
   only polls. */
WINBASEAPI DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);

/* Modules */
WINBASEAPI DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
/* Adds no reference, so its result must not go to FreeLibrary; a handle from LoadLibraryW must. */
WINBASEAPI HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName);
WINBASEAPI HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName);
WINBASEAPI FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
WINBASEAPI BOOL WINAPI FreeLibrary(HMODULE hLibModule);

/* Processes, threads, time */
WINBASEAPI DWORD WINAPI GetCurrentProcessId(void);
WINBASEAPI DWORD WINAPI GetCurrentThreadId(void);
WINBASEAPI BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
/* Ticks per second, the divisor for a difference of two counter readings. */
WINBASEAPI BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
WINBASEAPI void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
WINBASEAPI void WINAPI Sleep(DWORD dwMilliseconds);

/* Service control manager */
WINBASEAPI SC_HANDLE WINAPI OpenSCManagerW(LPCWSTR lpMachineName, LPCWSTR lpDatabaseName, DWORD dwDesiredAccess);
WINBASEAPI SC_HANDLE WINAPI OpenServiceW(SC_HANDLE hSCManager, LPCWSTR lpServiceName, DWORD dwDesiredAccess);
WINBASEAPI SC_HANDLE WINAPI CreateServiceW(SC_HANDLE hSCManager, LPCWSTR lpServiceName, LPCWSTR lpDisplayName,
                                           DWORD dwDesiredAccess, DWORD dwServiceType, DWORD dwStartType,
                                           DWORD dwErrorControl, LPCWSTR lpBinaryPathName, LPCWSTR lpLoadOrderGroup,
                                           LPDWORD lpdwTagId, LPCWSTR lpDependencies, LPCWSTR lpServiceStartName,
                                           LPCWSTR lpPassword);
WINBASEAPI BOOL WINAPI StartServiceW(SC_HANDLE hService, DWORD dwNumServiceArgs, LPCWSTR* lpServiceArgVectors);
/* Success means the request was delivered, not that the service has stopped; poll
   QueryServiceStatus until it reports SERVICE_STOPPED. */
WINBASEAPI BOOL WINAPI ControlService(SC_HANDLE hService, DWORD dwControl, LPSERVICE_STATUS lpServiceStatus);
WINBASEAPI BOOL WINAPI QueryServiceStatus(SC_HANDLE hService, LPSERVICE_STATUS lpServiceStatus);
/* Only marks the service: it disappears once it has stopped and its open handles are closed. */
WINBASEAPI BOOL WINAPI DeleteService(SC_HANDLE hService);
WINBASEAPI BOOL WINAPI CloseServiceHandle(SC_HANDLE hSCObject);

#ifdef __cplusplus
}
#endif

/* Windows, messages and GDI, as the real windows.h includes them. */
#include <windef.h>
#include <winuser.h>
#include <wingdi.h>

#endif
