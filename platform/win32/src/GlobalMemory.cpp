#include "GlobalMemory.h"

#include <cstdlib>
#include <cstring>

#include "Win32Error.h"

namespace QuorWin32 {

GlobalMemory& GlobalMemory::instance() {
  static GlobalMemory* memory = new GlobalMemory;
  return *memory;
}

HANDLE GlobalMemory::allocate(UINT flags, SIZE_T bytes) {
  if (flags & ~static_cast<UINT>(GMEM_MOVEABLE | GMEM_ZEROINIT)) Fail(ERROR_INVALID_PARAMETER);
  void* address = std::malloc(bytes ? bytes : 1);
  if (!address) Fail(ERROR_NOT_ENOUGH_MEMORY);
  if (flags & GMEM_ZEROINIT) std::memset(address, 0, bytes);
  std::lock_guard lock(mutex_);
  HANDLE handle = address;
  if (flags & GMEM_MOVEABLE) {
    handle = reinterpret_cast<HANDLE>(nextHandle_);
    nextHandle_ += 4;
  }
  blocks_[handle] = Block{address, bytes, 0};
  return handle;
}

GlobalMemory::Block& GlobalMemory::find(HANDLE handle) {
  auto found = blocks_.find(handle);
  if (found == blocks_.end()) Fail(ERROR_INVALID_HANDLE);
  return found->second;
}

void* GlobalMemory::lock(HANDLE handle, SIZE_T* size) {
  std::lock_guard lock(mutex_);
  Block& block = find(handle);
  ++block.locks;
  if (size) *size = block.size;
  return block.address;
}

bool GlobalMemory::unlock(HANDLE handle) {
  std::lock_guard lock(mutex_);
  Block& block = find(handle);
  if (block.locks > 0) --block.locks;
  return block.locks > 0;
}

SIZE_T GlobalMemory::size(HANDLE handle) {
  std::lock_guard lock(mutex_);
  return find(handle).size;
}

void GlobalMemory::free(HANDLE handle) {
  void* address = nullptr;
  {
    std::lock_guard lock(mutex_);
    address = find(handle).address;
    blocks_.erase(handle);
  }
  std::free(address);
}

}  // namespace QuorWin32
