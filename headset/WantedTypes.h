// The data types a headset client wants, as the wanted-set lock guards them,
// with a copy of the set as bits that the pose read takes without that lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>

#include "common/errors/Enums.h"

namespace Quor {

// Lives inside the client's Exclusive: every change is made under the
// wanted-set lock and renews the bits before the lock is let go. A reader
// of the bits sees the set as it stood at some moment, as a reader taking
// the lock would; the render thread's pose read so never queues behind a
// thread that holds the lock.
class WantedTypes {
 public:
  // `bits` outlives this set and is written by nothing else.
  explicit WantedTypes(std::atomic<uint32_t>& bits) : bits_(bits) {}

  // The bit of a type in the copy; none for values the copy cannot hold.
  static constexpr uint32_t Bit(DataType type) noexcept {
    const auto value = static_cast<uint64_t>(type);
    return value < 32 ? uint32_t{1} << value : 0;
  }

  std::pair<std::set<DataType>::iterator, bool> insert(DataType type) {
    auto inserted = types_.insert(type);
    publish();
    return inserted;
  }
  size_t erase(DataType type) {
    const size_t erased = types_.erase(type);
    publish();
    return erased;
  }
  void clear() {
    types_.clear();
    publish();
  }
  size_t count(DataType type) const { return types_.count(type); }
  bool empty() const { return types_.empty(); }

 private:
  void publish() noexcept {
    uint32_t bits = 0;
    for (DataType type : types_) bits |= Bit(type);
    bits_.store(bits, std::memory_order_release);
  }

  std::set<DataType> types_;
  std::atomic<uint32_t>& bits_;
};

}  // namespace Quor
