// GlobalAlloc blocks: what an HDROP is.
#pragma once

#include <windows.h>

#include <cstddef>
#include <map>
#include <mutex>

namespace QuorWin32 {

// A fixed block's handle is its address; a moveable block's handle is
// another value that only GlobalLock turns into the address, as on Windows,
// so code that skips the lock fails here too.
class GlobalMemory {
 public:
  static GlobalMemory& instance();

  HANDLE allocate(UINT flags, SIZE_T bytes);
  // The block's address and size; ERROR_INVALID_HANDLE for anything else.
  void* lock(HANDLE handle, SIZE_T* size = nullptr);
  // True while locks remain.
  bool unlock(HANDLE handle);
  SIZE_T size(HANDLE handle);
  void free(HANDLE handle);

 private:
  struct Block {
    void* address;
    SIZE_T size;
    unsigned locks;
  };
  Block& find(HANDLE handle);

  std::mutex mutex_;
  std::map<HANDLE, Block> blocks_;
  uintptr_t nextHandle_ = 0x00520004;  // moveable handles: multiples of 4, never reused
};

}  // namespace QuorWin32
