#include "SharedObject.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "MachineLock.h"
#include "MemoryReservation.h"
#include "StaleSweep.h"
#include "Win32Error.h"

namespace QuorWin32 {

namespace {

enum class Holders { Missing, Replaced, Live, None };

// Who still holds the object that `ours` (a descriptor of it) names: a fresh
// descriptor can take the exclusive flock only when no instance holds its
// shared one. `Replaced` means the name now belongs to another file.
Holders ProbeHolders(const std::string& shmName, int ours) {
  int probe = ::shm_open(shmName.c_str(), O_RDONLY, 0);
  if (probe < 0) return errno == ENOENT ? Holders::Missing : Holders::Live;
  Holders result = Holders::Live;
  struct stat a, b;
  if (ours >= 0 && ::fstat(ours, &a) == 0 && ::fstat(probe, &b) == 0 &&
      (a.st_ino != b.st_ino || a.st_dev != b.st_dev)) {
    result = Holders::Replaced;
  } else if (::flock(probe, LOCK_EX | LOCK_NB) == 0) {
    result = Holders::None;
  }
  ::close(probe);
  return result;
}

ObjectHeader* MapHeader(int fd, bool writable) {
  void* page = ::mmap(nullptr, kHeaderPageSize, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
  if (page == MAP_FAILED) Fail(ErrorFromErrno(errno));
  return static_cast<ObjectHeader*>(page);
}

std::atomic_ref<uint32_t> RefCount(ObjectHeader* header) { return std::atomic_ref<uint32_t>(header->refCount); }

// Checks an existing object's file and header; fails the export for the
// wrong kind or a damaged object. Returns the mapped header.
ObjectHeader* Validate(int fd, SharedKind kind, bool writable) {
  struct stat info;
  if (::fstat(fd, &info) != 0) Fail(ErrorFromErrno(errno));
  if (static_cast<uint64_t>(info.st_size) < kHeaderPageSize) Fail(ERROR_FILE_CORRUPT);
  ObjectHeader* header = MapHeader(fd, writable);
  DWORD error = ERROR_SUCCESS;
  if (header->magic != kObjectMagic || header->version != kObjectVersion) {
    error = ERROR_FILE_CORRUPT;
  } else if (header->kind != static_cast<uint16_t>(kind)) {
    error = ERROR_INVALID_HANDLE;  // Windows: a name held by an object of another type
  } else if (kind == SharedKind::Mapping &&
             (header->dataOffset < kHeaderPageSize || header->dataSize == 0 ||
              header->dataSize > static_cast<uint64_t>(info.st_size) - header->dataOffset ||
              header->dataOffset > static_cast<uint64_t>(info.st_size))) {
    error = ERROR_FILE_CORRUPT;
  } else if (kind == SharedKind::Event && header->dataOffset != kEventRecordOffset) {
    error = ERROR_FILE_CORRUPT;
  }
  if (error != ERROR_SUCCESS) {
    ::munmap(header, kHeaderPageSize);
    Fail(error);
  }
  return header;
}

void TakeSharedLock(int fd) {
  while (::flock(fd, LOCK_SH) != 0) {
    if (errno != EINTR) Fail(ErrorFromErrno(errno));
  }
}

// Descriptor owner for the steps before an instance exists.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  int release() {
    int out = fd;
    fd = -1;
    return out;
  }
};

}  // namespace

std::string SharedObject::ShmName(const std::string& name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (unsigned char c : name) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
        c == '-') {
      escaped += static_cast<char>(c);
    } else {
      escaped += '%';
      escaped += kHex[c >> 4];
      escaped += kHex[c & 15];
    }
  }
  // "/quor.d3d11." belongs to the Direct3D 11 layer's shared textures.
  if (escaped.starts_with("d3d11.")) escaped.replace(5, 1, "%2E");
  if (escaped.size() > 200) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
    escaped.resize(150);
    escaped += '~';
    for (int shift = 60; shift >= 0; shift -= 4) escaped += kHex[(hash >> shift) & 15];
  }
  return "/quor." + escaped;
}

namespace {

// Makes a new object as an unnamed file and gives it its name only once it
// is complete and held: a creator that dies on the way (while its memory is
// reserved, say) leaves nothing in /dev/shm, whatever the name. Null when
// the name appeared meanwhile.
std::shared_ptr<SharedObject> MakeNamed(const std::string& shmName, SharedKind kind, uint64_t dataSize, uint32_t flags,
                                        std::optional<mode_t> mode, uint32_t eventWord,
                                        std::shared_ptr<SharedObject> (*adopt)(const std::string&, int, ObjectHeader*)) {
  Descriptor d;
  d.fd = ::open("/dev/shm", O_TMPFILE | O_RDWR | O_CLOEXEC, mode ? *mode : 0666);
  if (d.fd < 0) Fail(ErrorFromErrno(errno));
  if (mode) ::fchmod(d.fd, *mode);
  const uint64_t offset = kind == SharedKind::Mapping ? kHeaderPageSize : kEventRecordOffset;
  const uint64_t fileSize = kind == SharedKind::Mapping ? kHeaderPageSize + dataSize : kHeaderPageSize;
  // Windows charges the whole section at creation: so do we, so that a
  // shortage fails here and not as SIGBUS at a write into a view.
  ReserveMemory(d.fd, fileSize);
  if (::ftruncate(d.fd, static_cast<off_t>(fileSize)) != 0) Fail(ERROR_NOT_ENOUGH_MEMORY);
  ObjectHeader* header = MapHeader(d.fd, true);
  header->version = kObjectVersion;
  header->kind = static_cast<uint16_t>(kind);
  header->refCount = 1;
  header->flags = flags;
  header->dataSize = dataSize;
  header->dataOffset = offset;
  header->creatorPid = static_cast<uint32_t>(::getpid());
  // The initial state is part of the object before anyone can open it.
  if (kind == SharedKind::Event) {
    std::memcpy(reinterpret_cast<unsigned char*>(header) + kEventRecordOffset, &eventWord, sizeof eventWord);
  }
  std::atomic_ref<uint32_t>(header->magic).store(kObjectMagic, std::memory_order_release);
  try {
    TakeSharedLock(d.fd);
  } catch (...) {
    ::munmap(header, kHeaderPageSize);
    throw;
  }
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", d.fd);
  const std::string path = "/dev/shm" + shmName;
  if (::linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    const int err = errno;
    ::munmap(header, kHeaderPageSize);
    if (err == EEXIST) return nullptr;
    Fail(ErrorFromErrno(err));
  }
  return adopt(shmName, d.release(), header);
}

}  // namespace

std::shared_ptr<SharedObject> SharedObject::adopt(const std::string& shmName, int fd, ObjectHeader* header) {
  return std::shared_ptr<SharedObject>(new SharedObject(shmName, fd, true, header));
}

SharedObject::Created SharedObject::create(const std::string& name, SharedKind kind, uint64_t dataSize,
                                           uint32_t flags, std::optional<mode_t> mode, uint32_t eventWord) {
  const std::string shmName = ShmName(name);
  if (dataSize > (UINT64_MAX >> 2)) Fail(ERROR_INVALID_PARAMETER);
  MachineLock lock;
  StaleSweep::step();
  for (int attempt = 0; attempt < 2; ++attempt) {
    Descriptor d;
    d.fd = ::shm_open(shmName.c_str(), O_RDWR, 0);
    if (d.fd < 0) {
      if (errno != ENOENT) Fail(ErrorFromErrno(errno));
      if (auto made = MakeNamed(shmName, kind, dataSize, flags, mode, eventWord, &SharedObject::adopt)) {
        return {std::move(made), false};
      }
      continue;  // made by someone outside the lock meanwhile
    }
    if (ProbeHolders(shmName, d.fd) == Holders::None) {
      ::shm_unlink(shmName.c_str());  // stale: every holder died
      continue;
    }
    ObjectHeader* header = Validate(d.fd, kind, true);
    TakeSharedLock(d.fd);
    RefCount(header).fetch_add(1);
    std::shared_ptr<SharedObject> object(new SharedObject(shmName, d.release(), true, header));
    return {std::move(object), true};
  }
  Fail(ERROR_GEN_FAILURE);
}

std::shared_ptr<SharedObject> SharedObject::open(const std::string& name, SharedKind kind, bool wantWrite) {
  const std::string shmName = ShmName(name);
  MachineLock lock;
  StaleSweep::step();
  Descriptor d;
  bool writable = true;
  d.fd = ::shm_open(shmName.c_str(), O_RDWR, 0);
  if (d.fd < 0 && errno == EACCES && !wantWrite) {
    writable = false;
    d.fd = ::shm_open(shmName.c_str(), O_RDONLY, 0);
  }
  if (d.fd < 0) Fail(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(errno));
  if (ProbeHolders(shmName, d.fd) == Holders::None) {
    ::shm_unlink(shmName.c_str());
    Fail(ERROR_FILE_NOT_FOUND);
  }
  ObjectHeader* header = Validate(d.fd, kind, writable);
  TakeSharedLock(d.fd);
  if (writable) RefCount(header).fetch_add(1);
  return std::shared_ptr<SharedObject>(new SharedObject(shmName, d.release(), writable, header));
}

SharedObject::SharedObject(std::string shmName, int fd, bool writable, ObjectHeader* header) noexcept
    : shmName_(std::move(shmName)), owner_(::getpid()), fd_(fd), writable_(writable), header_(header) {}

SharedObject::~SharedObject() {
  if (::getpid() != owner_) {
    ::munmap(header_, kHeaderPageSize);
    ::close(fd_);
    return;
  }
  try {
    MachineLock lock;
    if (writable_) RefCount(header_).fetch_sub(1);
    ::munmap(header_, kHeaderPageSize);
    // The shared flocks decide, not the count: an instance that could only
    // read (and so never counted itself) holds the object as well. Probe
    // before closing ours, so that a replaced name is recognised.
    ::flock(fd_, LOCK_UN);
    if (ProbeHolders(shmName_, fd_) == Holders::None) ::shm_unlink(shmName_.c_str());
    ::close(fd_);
  } catch (...) {
    // The lock could not be taken (descriptors exhausted): leave the name
    // for the stale-object recovery of its next creator.
    ::munmap(header_, kHeaderPageSize);
    ::close(fd_);
  }
}

}  // namespace QuorWin32
