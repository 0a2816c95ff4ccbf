/*
 * Keeps one open shared memory region per data type and copies records out of it into the caller's
 * buffer. Each read copies while holding the map's lock, so another thread cannot close or switch
 * the region halfway through. That lock does not hold back the region's writer, so read and
 * readFirst may return a half-renewed record. readStamped detects this by comparing the stamps
 * around the rows.
 */
#include "headset/SharedDataMap.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>

#include "common/errors/CurrentExceptionText.h"
#include "common/logging/LogStream.h"
#include "ipc/StorageSize.h"
#include "ipc/contracts/Versions.h"

namespace Quor {

void SharedDataMap::open(DataType type, const std::string& name) {
  try {
    const size_t size = static_cast<size_t>(GetStorageSize(type, kProtocolVersion));
    auto regions = regions_.lock();
    auto found = regions->find(type);
    // The right-hand side of the assignment is evaluated first, so a constructor that throws
    // leaves no null entry for the other methods to dereference.
    if (found == regions->end()) {
      (*regions)[type] = std::make_unique<ConstSharedMemory>(name, size);
      return;
    }
    if (found->second->name() == name) return;
    LogStream(LogLevel::Debug) << "Switching registration for " << type << " from " << found->second->name() << " to "
                               << name;
    // Built before the swap: if the new region cannot be opened, the entry keeps the old one.
    auto replacement = std::make_unique<ConstSharedMemory>(name, size);
    std::swap(found->second, replacement);
  } catch (...) {
    LogStream(LogLevel::Warning) << "Unable to open shared memory of type " << type << "at " << name << ": "
                                 << CurrentExceptionText();
    throw;
  }
}

bool SharedDataMap::close(DataType type) {
  // Declared before the lock so that it is destroyed after it: the region is let go once other
  // threads can use the map again.
  std::unique_ptr<ConstSharedMemory> closing;
  auto regions = regions_.lock();
  auto found = regions->find(type);
  if (found == regions->end()) return false;
  closing = std::move(found->second);
  regions->erase(found);
  return true;
}

bool SharedDataMap::closeAll() {
  auto regions = regions_.lock();
  const bool any = !regions->empty();
  regions->clear();
  return any;
}

bool SharedDataMap::isOpen(DataType type) {
  auto regions = regions_.lock();
  return regions->count(type) != 0;
}

std::string SharedDataMap::nameOf(DataType type) {
  auto regions = regions_.lock();
  auto found = regions->find(type);
  return found == regions->end() ? std::string() : found->second->name();
}

bool SharedDataMap::read(DataType type, void* destination, size_t size) {
  auto regions = regions_.lock();
  auto found = regions->find(type);
  if (found == regions->end()) return false;
  const ConstSharedMemory& region = *found->second;
  region.CheckSize(size, region.size());
  std::memcpy(destination, region.view().data(), size);
  return true;
}

Optional<DataType> SharedDataMap::readFirst(DataType first, DataType second, void* destination, size_t size) {
  auto regions = regions_.lock();
  auto found = regions->find(first);
  // The second type is tried only when the first has no open region; a first region that is too
  // small throws instead.
  if (found == regions->end()) found = regions->find(second);
  if (found == regions->end()) return {};
  const ConstSharedMemory& region = *found->second;
  region.CheckSize(size, region.size());
  std::memcpy(destination, region.view().data(), size);
  return found->first;
}

namespace {

// atomic_ref needs an 8-byte aligned address, so in an aligned region the end stamp requires a
// size that is a multiple of 8.
uint64_t LoadStamp(const std::byte* where) {
  // A load only: the region is mapped read-only, and atomic_ref has no const form.
  return std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(const_cast<std::byte*>(where)))
      .load(std::memory_order_acquire);
}

// Keeps the reads before it ahead of the reads after it.
void ReadsInOrder() {
#if defined(__SANITIZE_THREAD__)
  // The thread sanitizer build of g++ refuses fences; it runs on x86, where
  // loads keep their order and only the compiler has to be held back.
  std::atomic_signal_fence(std::memory_order_seq_cst);
#else
  // An acquire load holds back only what follows it; this fence keeps the second stamp loads
  // behind the row copy.
  std::atomic_thread_fence(std::memory_order_acquire);
#endif
}

}  // namespace

Optional<bool> SharedDataMap::readStamped(DataType type, void* destination, size_t size) {
  auto regions = regions_.lock();
  auto found = regions->find(type);
  if (found == regions->end()) return {};
  const ConstSharedMemory& region = *found->second;
  region.CheckSize(size, region.size());
  constexpr size_t kStamp = sizeof(uint64_t);
  // Too short for two separate stamps: copied without a check and reported as whole.
  if (size < 2 * kStamp) {
    std::memcpy(destination, region.view().data(), size);
    return true;
  }
  const std::byte* source = region.view().data();
  auto* target = static_cast<std::byte*>(destination);
  const uint64_t startBefore = LoadStamp(source);
  const uint64_t endBefore = LoadStamp(source + size - kStamp);
  std::memcpy(target + kStamp, source + kStamp, size - 2 * kStamp);
  ReadsInOrder();
  const uint64_t startAfter = LoadStamp(source);
  const uint64_t endAfter = LoadStamp(source + size - kStamp);
  std::memcpy(target, &startBefore, kStamp);
  std::memcpy(target + size - kStamp, &endBefore, kStamp);
  // With stamps 7 and 7 before the rows but 8 and 7 after, the result is false. The destination
  // has been overwritten by then, so the caller must discard it.
  return startBefore == endBefore && startAfter == startBefore && endAfter == startBefore;
}

}  // namespace Quor
