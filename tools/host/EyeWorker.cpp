/*
 * Keeps one thread for the object's lifetime and passes it single jobs through job_ and busy_,
 * both guarded by mutex_.
 */
#include "tools/host/EyeWorker.h"

#include <pthread.h>

namespace QuorHost {

EyeWorker::EyeWorker() : thread_([this] { loop(); }) {}

EyeWorker::~EyeWorker() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void EyeWorker::start(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    job_ = std::move(job);
    busy_ = true;
  }
  changed_.notify_all();
}

void EyeWorker::wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !busy_; });
}

void EyeWorker::loop() {
  pthread_setname_np(pthread_self(), "HostEyeWorker");
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return busy_ || quit_; });
    // A job already started still runs before the thread quits.
    if (quit_ && !busy_) return;
    auto job = std::move(job_);
    // Unlocked during the job, so start's caller can go on working meanwhile.
    lock.unlock();
    job();
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace QuorHost
