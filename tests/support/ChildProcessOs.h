// Between ChildProcess.cpp (the registry, the dispatch in a child, argument
// packing, lines) and the file of each OS (ChildProcess_linux.cpp,
// ChildProcess_windows.cpp: processes and pipes). Test support only.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace QuorTest::detail {

// The variables that make a started test program a child: the body to run
// and its arguments. Every variable whose name begins with kChildVariable is
// the child's own and is not passed on to the children it starts.
inline constexpr char kChildVariable[] = "QUOR_TEST_CHILD";
inline constexpr char kChildArgsVariable[] = "QUOR_TEST_CHILD_ARGS";

// One end of a line channel: a descriptor on POSIX, a pipe HANDLE on Windows.
using Channel = std::intptr_t;

// --- Defined once, in ChildProcess.cpp -------------------------------------

// Writes all of `text`; stops quietly when the other end is gone.
void WriteAll(Channel channel, const std::string& text);

// --- Defined per OS ---------------------------------------------------------

// Starts this test program again with `variables` ("NAME=value") added to a
// copy of this process's environment that lacks the kChildVariable ones. Its
// stdout is discarded, its stderr is this process's. Throws
// std::runtime_error if it cannot be started; leaks nothing then.
ChildHandles* StartChild(const std::vector<std::string>& variables);

Channel FromChild(const ChildHandles& child);
std::int64_t ProcessId(const ChildHandles& child);

// Sends `text` to the child; a child that already ended does not end the
// test (POSIX: no SIGPIPE).
void SendToChild(const ChildHandles& child, const std::string& text);

// Waits for the child to end, until `timeout`, and reaps it: its exit status
// as ChildProcess::wait gives it, or -1 after killing a child that did not
// end in time. nullopt when the system cannot wait for it (left unreaped).
std::optional<int> WaitForExit(ChildHandles& child, std::chrono::milliseconds timeout);
// Kills a child not reaped yet and waits for it to end.
void Kill(ChildHandles& child) noexcept;

// What is there on the channel, up to `size` bytes, waiting for something
// until `deadline`. 0 when nothing came by then or the other end is closed.
size_t ReadSome(Channel channel, char* data, size_t size, std::chrono::steady_clock::time_point deadline);
// Writes up to `size` bytes; 0 when the other end is gone.
size_t WriteSome(Channel channel, const char* data, size_t size);

// In a child: its ends of the channels to and from the parent.
Channel ChildSayChannel();
Channel ChildHearChannel();

}  // namespace QuorTest::detail
