// A thread of the compositor's own that runs one eye's device work, in the
// order it was posted: the eye's device context is used by one thread at a
// time, and the tasks of one eye must keep their order (a blend goes over
// what was drawn before it).
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace QuorCompositor {

class ComposeThread {
 public:
  // Starts the thread, which names itself `name`.
  explicit ComposeThread(std::string name);
  // Runs what is still queued, then ends the thread.
  ~ComposeThread();
  ComposeThread(const ComposeThread&) = delete;
  ComposeThread& operator=(const ComposeThread&) = delete;

  void post(std::function<void()> task);
  // Returns once every task posted so far has run. The first exception a
  // task threw since the last wait is rethrown here, on the caller's thread
  // (none crosses the thread's body); the tasks after it still ran.
  void wait();

 private:
  void run() noexcept;

  std::string name_;
  // Held for the queue's words only, never while a task runs.
  std::mutex mutex_;
  std::condition_variable wake_;  // a task was posted, or the end
  std::condition_variable idle_;  // the queue ran empty
  std::deque<std::function<void()>> tasks_;
  bool running_ = false;  // a task taken from the queue is running
  bool stop_ = false;
  std::exception_ptr error_;
  std::thread thread_;
};

}  // namespace QuorCompositor
