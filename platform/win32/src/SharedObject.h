// One open instance of a named object in POSIX shared memory.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "ObjectLayout.h"

namespace QuorWin32 {

// The protocol (all steps under MachineLock):
//  - an instance holds an open descriptor of "/quor.<escaped name>" with a
//    shared flock (LOCK_SH) for as long as it lives, whatever its access, and
//    counts itself in the header's refCount (informative) when it can write
//    the header;
//  - closing drops the count and the descriptor; the name is unlinked when no
//    other descriptor holds the shared flock any more (the last holder
//    closed, or the remaining ones died without closing);
//  - creating or opening a name whose file no descriptor holds a flock on
//    finds a stale object: it is removed, then created afresh or reported
//    missing; StaleSweep finds those of other names.
class SharedObject {
 public:
  struct Created {
    std::shared_ptr<SharedObject> object;
    bool existed;  // an existing object of that name was returned
  };

  // Creates the object or opens the existing one. For a new object, `mode`
  // gives its permission bits exactly (nullopt: 0666 under the umask),
  // `dataSize` and `flags` its header fields, `eventWord` an event's initial
  // word (written before the object can be opened); its memory is reserved
  // (ERROR_COMMITMENT_LIMIT, ERROR_NOT_ENOUGH_MEMORY). An existing object of
  // the other kind fails with ERROR_INVALID_HANDLE, a damaged one with
  // ERROR_FILE_CORRUPT.
  static Created create(const std::string& name, SharedKind kind, uint64_t dataSize, uint32_t flags,
                        std::optional<mode_t> mode, uint32_t eventWord = 0);
  // Opens an existing object (ERROR_FILE_NOT_FOUND when there is none). With
  // `wantWrite` false a read-only descriptor is accepted when the object's
  // permissions allow no more.
  static std::shared_ptr<SharedObject> open(const std::string& name, SharedKind kind, bool wantWrite);

  ~SharedObject();
  SharedObject(const SharedObject&) = delete;
  SharedObject& operator=(const SharedObject&) = delete;

  int fd() const noexcept { return fd_; }
  bool writable() const noexcept { return writable_; }
  uint64_t dataSize() const noexcept { return header_->dataSize; }
  uint64_t dataOffset() const noexcept { return header_->dataOffset; }
  uint32_t flags() const noexcept { return header_->flags; }
  // The header page, mapped for the life of the instance.
  unsigned char* page() const noexcept { return reinterpret_cast<unsigned char*>(header_); }

  // "/quor." + the name with every byte outside [A-Za-z0-9._-] as %XX (and
  // the dot of a leading "d3d11.", whose files are the shared textures');
  // names whose escaped form exceeds 200 bytes keep 150 of them, "~" and the
  // 64-bit FNV-1a hash of the whole name in 16 hex digits.
  static std::string ShmName(const std::string& name);

 private:
  SharedObject(std::string shmName, int fd, bool writable, ObjectHeader* header) noexcept;
  // A new object's instance: its creator's descriptor and header.
  static std::shared_ptr<SharedObject> adopt(const std::string& shmName, int fd, ObjectHeader* header);

  std::string shmName_;
  // A forked child inherits the instance but never opened it: only the
  // process that did may count it out (a child's exit() runs the exit hook).
  pid_t owner_;
  int fd_;
  bool writable_;
  ObjectHeader* header_;
};

}  // namespace QuorWin32
