// File mappings and their views.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <cerrno>

#include "AccessRights.h"
#include "FileObject.h"
#include "HandleTable.h"
#include "MappingSection.h"
#include "MemoryReservation.h"
#include "ObjectName.h"
#include "SecurityDescriptor.h"
#include "SharedObject.h"
#include "ViewRegistry.h"
#include "Win32Error.h"

using namespace QuorWin32;

namespace {

constexpr DWORD kMapAccessBits = FILE_MAP_ALL_ACCESS | 0x20u /* FILE_MAP_EXECUTE */;

// View offsets are multiples of Windows' allocation granularity, not of the
// page size, so that code tested here is right there.
constexpr uint64_t kAllocationGranularity = 64 * 1024;

uint64_t PageSize() {
  static const uint64_t size = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

DWORD CheckedProtection(DWORD flProtect) {
  if ((flProtect & ~(0xFFu | SEC_COMMIT)) != 0) Fail(ERROR_INVALID_PARAMETER);
  DWORD base = flProtect & 0xFF;
  if (base != PAGE_READONLY && base != PAGE_READWRITE && base != PAGE_WRITECOPY) Fail(ERROR_INVALID_PARAMETER);
  return base;
}

bool WantsWrite(DWORD access) { return (access & FILE_MAP_WRITE) != 0; }

HANDLE AddMapping(std::shared_ptr<MappingSection> section, bool mayWrite) {
  return HandleTable::instance().add(std::make_shared<MappingObject>(std::move(section), mayWrite));
}

std::shared_ptr<MappingSection> FileSection(HANDLE hFile, DWORD protection, uint64_t requested) {
  auto file = HandleTable::instance().get<FileObject>(hFile, ObjectKind::File);
  const bool writable = protection == PAGE_READWRITE;
  if (!file->canRead() || (writable && !file->canWrite())) Fail(ERROR_ACCESS_DENIED);
  struct stat info;
  if (::fstat(file->fd(), &info) != 0) Fail(ErrorFromErrno(errno));
  uint64_t size = requested == 0 ? static_cast<uint64_t>(info.st_size) : requested;
  if (size == 0) Fail(ERROR_FILE_INVALID);  // nothing to map in an empty file
  if (size > static_cast<uint64_t>(info.st_size)) {
    // Windows grows a file to the size of a writable mapping.
    if (!writable) Fail(ERROR_ACCESS_DENIED);
    if (::ftruncate(file->fd(), static_cast<off_t>(size)) != 0) Fail(ErrorFromErrno(errno));
  }
  int fd = ::fcntl(file->fd(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) Fail(ErrorFromErrno(errno));
  try {
    return std::make_shared<MappingSection>(fd, size, writable, file->canWrite());
  } catch (...) {
    ::close(fd);
    throw;
  }
}

HANDLE CreateMapping(HANDLE hFile, LPSECURITY_ATTRIBUTES attributes, DWORD flProtect, DWORD high, DWORD low,
                     const std::optional<std::string>& name) {
  const DWORD protection = CheckedProtection(flProtect);
  const uint64_t size = (static_cast<uint64_t>(high) << 32) | low;
  const auto mode = ModeFor(attributes, ObjectClass::Section);
  if (hFile != INVALID_HANDLE_VALUE) {
    // A named mapping of a file would need the file shared between processes.
    if (name) Fail(ERROR_NOT_SUPPORTED);
    HANDLE handle = AddMapping(FileSection(hFile, protection, size), protection == PAGE_READWRITE);
    SetError(ERROR_SUCCESS);
    return handle;
  }
  if (size == 0) Fail(ERROR_INVALID_PARAMETER);  // a paging-file mapping needs a size
  if (!name) {
    int fd = ::memfd_create("quor-mapping", MFD_CLOEXEC);
    if (fd < 0) Fail(ErrorFromErrno(errno));
    std::shared_ptr<MappingSection> section;
    try {
      ReserveMemory(fd, size);  // charged now, as Windows commits the section
      section = std::make_shared<MappingSection>(fd, size, protection == PAGE_READWRITE, true);
    } catch (...) {
      ::close(fd);
      throw;
    }
    HANDLE handle = AddMapping(std::move(section), protection == PAGE_READWRITE);
    SetError(ERROR_SUCCESS);
    return handle;
  }
  auto created = SharedObject::create(*name, SharedKind::Mapping, size, protection, mode);
  auto section = std::make_shared<MappingSection>(std::move(created.object));
  // An existing object keeps its own size and protection, as on Windows.
  HANDLE handle = AddMapping(section, section->writable());
  SetError(created.existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

HANDLE OpenMapping(DWORD desired, const std::optional<std::string>& name) {
  const DWORD access = SectionAccess(desired);
  if (!name) Fail(ERROR_INVALID_PARAMETER);
  // MAXIMUM_ALLOWED takes write access when the object and its permissions
  // give it, else read access.
  const bool maximum = (desired & MAXIMUM_ALLOWED) != 0;
  const bool write = !maximum && WantsWrite(access);
  auto section = std::make_shared<MappingSection>(SharedObject::open(*name, SharedKind::Mapping, write));
  const bool canWrite = section->writable() && section->fdWritable();
  if (write && !canWrite) Fail(ERROR_ACCESS_DENIED);
  return AddMapping(std::move(section), maximum ? canWrite : write);
}

}  // namespace

extern "C" {

WINBASEAPI HANDLE WINAPI CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes,
                                            DWORD flProtect, DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow,
                                            LPCWSTR lpName) {
  return Guarded<HANDLE>(nullptr, [&] {
    return CreateMapping(hFile, lpFileMappingAttributes, flProtect, dwMaximumSizeHigh, dwMaximumSizeLow,
                         ObjectName(lpName));
  });
}

WINBASEAPI HANDLE WINAPI CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes,
                                            DWORD flProtect, DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow,
                                            LPCSTR lpName) {
  return Guarded<HANDLE>(nullptr, [&] {
    return CreateMapping(hFile, lpFileMappingAttributes, flProtect, dwMaximumSizeHigh, dwMaximumSizeLow,
                         ObjectName(lpName));
  });
}

WINBASEAPI HANDLE WINAPI OpenFileMappingA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName) {
  (void)bInheritHandle;  // no handle inheritance across exec here
  return Guarded<HANDLE>(nullptr, [&] { return OpenMapping(dwDesiredAccess, ObjectName(lpName)); });
}

WINBASEAPI HANDLE WINAPI OpenFileMappingW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName) {
  (void)bInheritHandle;
  return Guarded<HANDLE>(nullptr, [&] { return OpenMapping(dwDesiredAccess, ObjectName(lpName)); });
}

WINBASEAPI LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                                       DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap) {
  return Guarded<LPVOID>(nullptr, [&]() -> LPVOID {
    auto mapping = HandleTable::instance().get<MappingObject>(hFileMappingObject, ObjectKind::Mapping);
    if (dwDesiredAccess == 0 || (dwDesiredAccess & ~kMapAccessBits) != 0) Fail(ERROR_INVALID_PARAMETER);
    const auto& section = mapping->section();
    const bool copy = (dwDesiredAccess & FILE_MAP_COPY) && !WantsWrite(dwDesiredAccess);
    const bool write = WantsWrite(dwDesiredAccess);
    if (write && (!mapping->mayWrite() || !section->writable() || !section->fdWritable())) Fail(ERROR_ACCESS_DENIED);

    const uint64_t offset = (static_cast<uint64_t>(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
    if (offset % kAllocationGranularity != 0) Fail(ERROR_MAPPED_ALIGNMENT);
    if (offset >= section->size()) Fail(ERROR_ACCESS_DENIED);
    const uint64_t bytes = dwNumberOfBytesToMap == 0 ? section->size() - offset : dwNumberOfBytesToMap;
    // A view reaching past the end of the mapping is refused, as Windows does.
    if (bytes > section->size() - offset) Fail(ERROR_ACCESS_DENIED);

    const uint64_t start = section->offset() + offset;
    const uint64_t aligned = start - start % PageSize();
    const uint64_t delta = start - aligned;
    const int prot = write || copy ? PROT_READ | PROT_WRITE : PROT_READ;
    void* base = ::mmap(nullptr, bytes + delta, prot, copy ? MAP_PRIVATE : MAP_SHARED, section->fd(),
                        static_cast<off_t>(aligned));
    if (base == MAP_FAILED) Fail(errno == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : ErrorFromErrno(errno));
    void* address = static_cast<char*>(base) + delta;
    try {
      ViewRegistry::instance().add(address, {base, static_cast<size_t>(bytes + delta), section});
    } catch (...) {
      ::munmap(base, bytes + delta);
      throw;
    }
    return address;
  });
}

WINBASEAPI BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    auto view = ViewRegistry::instance().remove(lpBaseAddress);
    if (!view) Fail(ERROR_INVALID_ADDRESS);
    ::munmap(view->base, view->length);
    return TRUE;  // the section (and a named object's instance) goes with the last reference
  });
}

}  // extern "C"
