#include "ThreadQueues.h"

#include <unistd.h>

#include <ctime>

#include "WindowTable.h"
#include "Win32Error.h"

namespace QuorWin32 {

namespace {

bool Matches(const MSG& message, HWND window, UINT first, UINT last) {
  if (window == reinterpret_cast<HWND>(-1)) {
    if (message.hwnd) return false;
  } else if (window && message.hwnd != window) {
    return false;
  }
  if (first == 0 && last == 0) return true;
  return message.message >= first && message.message <= last;
}

// Lives in each thread that has a queue; its destructor runs when the thread
// ends (also at exit for the main thread).
struct ThreadEnd {
  DWORD threadId = 0;
  ~ThreadEnd() {
    if (threadId) ThreadQueues::instance().threadEnded(threadId);
  }
};
thread_local ThreadEnd tThreadEnd;

}  // namespace

DWORD MessageTime() noexcept {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<DWORD>(static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

void MessageQueue::post(const MSG& message) {
  {
    std::lock_guard lock(mutex_);
    if (posted_.size() >= kLimit) Fail(ERROR_NOT_ENOUGH_QUOTA);
    posted_.push_back(message);
  }
  changed_.notify_all();
}

void MessageQueue::postFront(const MSG& message) {
  {
    std::lock_guard lock(mutex_);
    if (posted_.size() >= kLimit) Fail(ERROR_NOT_ENOUGH_QUOTA);
    posted_.push_front(message);
  }
  changed_.notify_all();
}

void MessageQueue::postQuit(int exitCode) {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    quitCode_ = exitCode;
  }
  changed_.notify_all();
}

bool MessageQueue::take(MSG& out, HWND window, UINT first, UINT last, bool remove, bool wait) {
  std::unique_lock lock(mutex_);
  for (;;) {
    for (auto it = posted_.begin(); it != posted_.end(); ++it) {
      if (!Matches(*it, window, first, last)) continue;
      out = *it;
      if (remove) posted_.erase(it);
      return true;
    }
    // The quit flag passes every filter, as WM_QUIT does on Windows.
    if (quit_) {
      out = MSG{};
      out.message = WM_QUIT;
      out.wParam = static_cast<WPARAM>(static_cast<LONG_PTR>(quitCode_));
      out.time = MessageTime();
      if (remove) quit_ = false;
      return true;
    }
    if (!wait) return false;
    changed_.wait(lock);
  }
}

void MessageQueue::dropWindow(HWND window) {
  std::lock_guard lock(mutex_);
  std::erase_if(posted_, [&](const MSG& message) { return message.hwnd == window; });
}

ThreadQueues& ThreadQueues::instance() {
  // Never destroyed: threads may end after static destruction began.
  static ThreadQueues* queues = new ThreadQueues;
  return *queues;
}

std::shared_ptr<MessageQueue> ThreadQueues::current() {
  DWORD id = static_cast<DWORD>(::gettid());
  {
    std::lock_guard lock(mutex_);
    auto found = queues_.find(id);
    if (found != queues_.end()) return found->second;
  }
  auto queue = std::make_shared<MessageQueue>(id);
  {
    std::lock_guard lock(mutex_);
    queues_[id] = queue;
  }
  tThreadEnd.threadId = id;
  return queue;
}

std::shared_ptr<MessageQueue> ThreadQueues::find(DWORD threadId) const {
  std::lock_guard lock(mutex_);
  auto found = queues_.find(threadId);
  return found == queues_.end() ? nullptr : found->second;
}

void ThreadQueues::threadEnded(DWORD threadId) noexcept {
  try {
    WindowTable::instance().destroyThreadWindows(threadId);
  } catch (...) {
    // A thread's end reports nothing; what is left goes with the process.
  }
  std::shared_ptr<MessageQueue> queue;
  std::lock_guard lock(mutex_);
  auto found = queues_.find(threadId);
  if (found != queues_.end()) {
    queue = std::move(found->second);
    queues_.erase(found);
  }
}

}  // namespace QuorWin32
