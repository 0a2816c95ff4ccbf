// The plug-in's own threads at the host's exit.
#pragma once

namespace QuorHost {

// Registers, with atexit, a wait that runs after the plug-in's teardown at
// exit: call it before the plug-in is loaded (exit handlers run in reverse
// order). The plug-in's client ends its request and heartbeat threads
// without joining them, so they are still winding down while the process
// exits; a leak checker that stops the process's threads at exit cannot
// read the thread-local storage of a thread in the middle of its exit and
// fails. The wait lasts until only the threads that ran before this call
// (the main thread, a sanitizer's own) and the threads that live for the
// process (the message library's, the device's raster pool) remain, at most
// 10 s, and names the threads still running if that bound is reached. Call
// it while the process has no thread of its own but the main thread.
void SettleThreadsAtExit();

}  // namespace QuorHost
