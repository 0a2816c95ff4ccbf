#include "services/compositor/ComposeThread.h"

#include <utility>

#include "common/platform/ThreadName.h"

namespace QuorCompositor {

ComposeThread::ComposeThread(std::string name) : name_(std::move(name)) {
  thread_ = std::thread([this] { run(); });
}

ComposeThread::~ComposeThread() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void ComposeThread::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void ComposeThread::wait() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return tasks_.empty() && !running_; });
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

void ComposeThread::run() noexcept {
  Quor::SetThreadName(name_);
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
    if (tasks_.empty()) return;  // stopped, and nothing left to run
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    running_ = true;
    lock.unlock();
    std::exception_ptr error;
    try {
      task();
    } catch (...) {
      error = std::current_exception();
    }
    // The task's captures go before the waiter is told it ran.
    task = nullptr;
    lock.lock();
    running_ = false;
    if (error && !error_) error_ = error;
    if (tasks_.empty()) idle_.notify_all();
  }
}

}  // namespace QuorCompositor
