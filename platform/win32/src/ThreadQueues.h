// The message queue of each thread of the process.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace QuorWin32 {

// What one thread's queue holds: posted messages in order and the quit flag
// that PostQuitMessage sets (WM_QUIT is made when nothing else is posted).
class MessageQueue {
 public:
  explicit MessageQueue(DWORD threadId) : threadId_(threadId) {}
  DWORD threadId() const noexcept { return threadId_; }

  // Windows refuses posts beyond 10,000 waiting messages (ERROR_NOT_ENOUGH_QUOTA),
  // so a thread that stops reading costs bounded memory.
  static constexpr size_t kLimit = 10000;

  void post(const MSG& message);
  void postFront(const MSG& message);
  void postQuit(int exitCode);

  // The first message for `window` (null: every message; (HWND)-1: thread
  // messages only) within [first, last] (0, 0: all), removed when `remove`.
  // Blocks while there is none when `wait`; false when none and not waiting.
  bool take(MSG& out, HWND window, UINT first, UINT last, bool remove, bool wait);

  // Drops the posted messages of a window that is gone.
  void dropWindow(HWND window);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<MSG> posted_;
  bool quit_ = false;
  int quitCode_ = 0;
  const DWORD threadId_;
};

class ThreadQueues {
 public:
  static ThreadQueues& instance();

  // The calling thread's queue, made on first use. The thread's end removes
  // it and destroys the windows the thread made, as Windows does.
  std::shared_ptr<MessageQueue> current();
  // The queue of a thread that has one, or null.
  std::shared_ptr<MessageQueue> find(DWORD threadId) const;

  void threadEnded(DWORD threadId) noexcept;

 private:
  mutable std::mutex mutex_;
  std::map<DWORD, std::shared_ptr<MessageQueue>> queues_;
};

// The message time stamp: milliseconds of the monotonic clock.
DWORD MessageTime() noexcept;

}  // namespace QuorWin32
