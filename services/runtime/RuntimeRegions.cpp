#include "services/runtime/RuntimeRegions.h"

#include <cstring>
#include <stdexcept>

#include "ipc/StorageSize.h"
#include "ipc/contracts/Versions.h"

namespace QuorRuntime {

using Quor::DataType;

std::string TypeName(DataType type) {
  const std::string text = ToString(type);  // "DataType::Orientation"
  const auto colon = text.rfind(':');
  return colon == std::string::npos ? text : text.substr(colon + 1);
}

RuntimeRegions::RuntimeRegions(std::string prefix) : prefix_(std::move(prefix)) {
  for (auto& view : views_) view.store(nullptr);
}

RuntimeRegions::~RuntimeRegions() {
  for (size_t i = 0; i < kSlots; ++i) {
    std::byte* view = views_[i].exchange(nullptr);
    if (view) UnmapViewOfFile(view);
    if (handles_[i]) CloseHandle(handles_[i]);
  }
}

std::string RuntimeRegions::ensure(DataType type, const std::function<void(std::byte*)>& initialise) {
  const auto slot = static_cast<size_t>(type);
  if (slot >= kSlots) throw std::runtime_error("no region for data type " + std::to_string(slot));
  const size_t size = static_cast<size_t>(Quor::GetStorageSize(type, Quor::kProtocolVersion));  // throws for Message
  std::lock_guard<std::mutex> lock(mutex_);
  if (views_[slot].load()) return names_[slot];
  const std::string name = prefix_ + "_" + TypeName(type);
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(size),
                                      name.c_str());
  if (!mapping) throw std::runtime_error("CreateFileMapping " + name + " failed: " + std::to_string(GetLastError()));
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    // Another program holds this name: writing into its region would corrupt it.
    CloseHandle(mapping);
    throw std::runtime_error("the region name " + name + " is taken");
  }
  void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, size);
  if (!view) {
    const DWORD error = GetLastError();
    CloseHandle(mapping);
    throw std::runtime_error("MapViewOfFile " + name + " failed: " + std::to_string(error));
  }
  std::memset(view, 0, size);
  if (initialise) initialise(static_cast<std::byte*>(view));
  handles_[slot] = mapping;
  names_[slot] = name;
  views_[slot].store(static_cast<std::byte*>(view), std::memory_order_release);
  return name;
}

std::byte* RuntimeRegions::memory(DataType type) const noexcept {
  const auto slot = static_cast<size_t>(type);
  return slot < kSlots ? views_[slot].load(std::memory_order_acquire) : nullptr;
}

}  // namespace QuorRuntime
