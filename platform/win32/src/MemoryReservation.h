// Charging a section's memory when it is created, as Windows commits it.
#pragma once

#include <cstdint>

namespace QuorWin32 {

// Allocates the first `length` bytes of the shared-memory file `fd` (tmpfs
// or memfd) now, so that a shortage fails the create instead of raising
// SIGBUS at a later write into a view. A request larger than what the file
// system or the machine (available memory plus free swap) can still give
// fails at once with ERROR_COMMITMENT_LIMIT, without touching memory; an
// allocation that runs short on the way fails with ERROR_COMMITMENT_LIMIT
// (the file system is full) or ERROR_NOT_ENOUGH_MEMORY.
void ReserveMemory(int fd, uint64_t length);

}  // namespace QuorWin32
