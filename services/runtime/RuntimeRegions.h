// The named shared-memory regions quor-runtime publishes, one per data type,
// created on the first request for the type and kept until the program ends
// (so a repeated request gets the same name).
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

#include "common/errors/Enums.h"

namespace QuorRuntime {

class RuntimeRegions {
 public:
  // Region names are prefix + "_" + the type's name; the prefix makes them
  // unique to this instance.
  explicit RuntimeRegions(std::string prefix);
  ~RuntimeRegions();
  RuntimeRegions(const RuntimeRegions&) = delete;
  RuntimeRegions& operator=(const RuntimeRegions&) = delete;

  // The region's name, created with its record's size on first use, when
  // `initialise` writes its first record before anybody else sees it.
  // Throws std::runtime_error for a type without a region or when the system
  // refuses the mapping.
  std::string ensure(Quor::DataType type, const std::function<void(std::byte*)>& initialise = {});

  // The region's memory, or null when nobody asked for the type yet. Any
  // thread; the pointer stays valid until destruction.
  std::byte* memory(Quor::DataType type) const noexcept;

 private:
  static constexpr size_t kSlots = 11;  // DataType values 0 to 10
  std::string prefix_;
  std::mutex mutex_;
  std::array<HANDLE, kSlots> handles_{};
  std::array<std::string, kSlots> names_{};
  std::array<std::atomic<std::byte*>, kSlots> views_{};
};

// The name part of a type, e.g. "Orientation".
std::string TypeName(Quor::DataType type);

}  // namespace QuorRuntime
