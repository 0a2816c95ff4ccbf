// Makes allocations of this thread fail on request, for code whose handlers
// must survive a failure they cannot avoid (a log line that cannot be
// built). This test program replaces the global operator new for it.
#pragma once

namespace QuorTest {

// The next `count` allocations made through operator new on this thread
// throw std::bad_alloc; later ones succeed again.
void FailAllocationsOnThisThread(int count) noexcept;

}  // namespace QuorTest
