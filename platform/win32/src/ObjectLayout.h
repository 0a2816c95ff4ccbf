// The shared-memory layout of named objects (mappings and events). Peers in
// other languages rely on it: keep it in step with docs/platform.md.
#pragma once

#include <cstddef>
#include <cstdint>

namespace QuorWin32 {

enum class SharedKind : uint16_t { Mapping = 1, Event = 2 };

inline constexpr uint32_t kObjectMagic = 0x424F5551;  // "QUOB" in memory order
inline constexpr uint16_t kObjectVersion = 1;
// The header page; a mapping's data starts right after it.
inline constexpr uint64_t kHeaderPageSize = 4096;
inline constexpr uint64_t kEventRecordOffset = 64;

// At offset 0 of every named object. All fields are little-endian; refCount
// and the event word are updated with atomic operations.
struct ObjectHeader {
  uint32_t magic;       // 0
  uint16_t version;     // 4
  uint16_t kind;        // 6  SharedKind
  uint32_t refCount;    // 8  open instances that can write the header
  uint32_t flags;       // 12 mapping: PAGE_* protection; event: 1 = manual reset
  uint64_t dataSize;    // 16 mapping: bytes of data; event: 0
  uint64_t dataOffset;  // 24 mapping: kHeaderPageSize; event: kEventRecordOffset
  uint32_t creatorPid;  // 32 informative only
  uint32_t reserved[7]; // 36
};
static_assert(sizeof(ObjectHeader) == 64);
static_assert(offsetof(ObjectHeader, refCount) == 8 && offsetof(ObjectHeader, dataSize) == 16 &&
              offsetof(ObjectHeader, dataOffset) == 24 && offsetof(ObjectHeader, creatorPid) == 32);

// The event record at kEventRecordOffset: one 32-bit futex word.
//   bit 31      signalled
//   bits 16..30 auto-reset: releases granted to blocked waiters, not yet taken
//               manual-reset: generation, incremented by every SetEvent that
//               releases waiters
//   bits 0..15  number of threads blocked in a wait
inline constexpr uint32_t kEventSignalled = 0x80000000u;
inline constexpr uint32_t kEventCountUnit = 0x00010000u;
inline constexpr uint32_t kEventCountMask = 0x7FFF0000u;
inline constexpr uint32_t kEventWaiterMask = 0x0000FFFFu;

// Waiter slots, so that the waits of a process that dies can be taken out of
// the word: slot i is a 64-bit word at kEventSlotsOffset + 8 i, the low 32
// bits the threads of one event instance blocked in a wait and counted in
// the word, the high 32 bits a tag that changes whenever an instance claims
// the slot. An instance owns slot i while it holds an OFD write lock
// (F_OFD_SETLK) on byte kEventSlotLockBase + i of the event's file (past its
// end), which the kernel drops when the process dies.
inline constexpr uint64_t kEventSlotsOffset = 128;
inline constexpr uint32_t kEventSlotCount = 256;
inline constexpr uint64_t kEventSlotLockBase = 4096;
static_assert(kEventSlotsOffset + 8 * kEventSlotCount <= kHeaderPageSize);

}  // namespace QuorWin32
