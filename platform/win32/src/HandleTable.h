// The process-wide table of handles.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "KernelObject.h"

namespace QuorWin32 {

// Handle values are multiples of 4 as on Windows and are never reused, so a
// closed handle stays invalid (ERROR_INVALID_HANDLE) instead of silently
// naming a newer object. Thread-safe; the lock is held only for the lookup.
class HandleTable {
 public:
  static HandleTable& instance();

  HANDLE add(std::shared_ptr<KernelObject> object);

  // The object of a handle of one of the given kinds; anything else fails the
  // export with ERROR_INVALID_HANDLE.
  std::shared_ptr<KernelObject> get(HANDLE handle, std::initializer_list<ObjectKind> kinds) const;

  template <class T>
  std::shared_ptr<T> get(HANDLE handle, ObjectKind kind) const {
    return std::static_pointer_cast<T>(get(handle, {kind}));
  }

  // Removes a handle of one of the given kinds and returns its reference, so
  // that the object is destroyed outside the table's lock.
  std::shared_ptr<KernelObject> remove(HANDLE handle, std::initializer_list<ObjectKind> kinds);

  // Empties the table (process exit: named objects then close as Windows
  // closes a dying process's handles).
  std::vector<std::shared_ptr<KernelObject>> drain();

 private:
  mutable std::mutex mutex_;
  uintptr_t next_ = 0x100;
  std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects_;
};

}  // namespace QuorWin32
