// A named file mapping created by a service process, mapped into this one.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <span>
#include <string>

namespace Quor {

// Owns one mapping handle and one view of it. The other process writes the
// memory at any time: readers copy out what they need (after CheckSize) and
// keep no pointers into the view. No lock of its own: the owner guards it.
class SharedMemoryRegion {
 public:
  SharedMemoryRegion(std::string name, bool readOnly);
  // Unmaps and closes; logs failures, never throws.
  ~SharedMemoryRegion();
  SharedMemoryRegion(const SharedMemoryRegion&) = delete;
  SharedMemoryRegion& operator=(const SharedMemoryRegion&) = delete;

  // Opens the existing mapping `name` and maps its first `bytesToMap` bytes.
  // Throws on failure; whatever was opened stays owned by this object.
  void open(size_t bytesToMap);

  std::span<std::byte> view() const noexcept { return view_; }
  size_t size() const noexcept { return view_.size(); }
  const std::string& name() const noexcept { return name_; }
  bool readOnly() const noexcept { return readOnly_; }

  // Throws "Shared memory size mismatch for <name>: <required>, <actual>"
  // when actual < required.
  void CheckSize(size_t required, size_t actual) const;

 private:
  std::string name_;
  bool readOnly_;
  std::span<std::byte> view_;
  HANDLE mapping_ = nullptr;
};

// Never returns null. Every failure throws "Unable to open shared mem at " +
// name + ": " + the reason, with nothing left open.
std::unique_ptr<SharedMemoryRegion> OpenSharedMemory(const std::string& name, size_t bytesToMap, bool readOnly);

}  // namespace Quor
