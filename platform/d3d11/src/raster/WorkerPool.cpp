#include "WorkerPool.h"

#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace QuorD3D11::Raster {
namespace {

unsigned ConfiguredThreads() {
  if (const char* text = std::getenv("QUOR_D3D11_RASTER_THREADS")) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && value >= 1 && value <= 64) {
      return static_cast<unsigned>(value);
    }
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores, 1u, 8u);
}

}  // namespace

WorkerPool& WorkerPool::Instance() {
  static WorkerPool pool(ConfiguredThreads());
  return pool;
}

WorkerPool::WorkerPool(unsigned threads) {
  for (unsigned i = 1; i < threads; ++i) {
    workers_.emplace_back([this, i] { WorkerMain(i); });
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) {
    worker.join();
  }
}

void WorkerPool::Drain(Job& job) {
  for (;;) {
    const std::uint32_t i = job.next.fetch_add(1, std::memory_order_relaxed);
    if (i >= job.count) {
      return;
    }
    try {
      (*job.task)(i);
    } catch (...) {
      // Tiles report nothing; a failing one must not end a thread or leave
      // the job behind on the queue.
    }
  }
}

void WorkerPool::Run(std::uint32_t count, const Task& task) {
  if (count == 0) {
    return;
  }
  Job job;
  job.task = &task;
  job.count = count;
  if (!workers_.empty() && count > 1) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(&job);
    }
    wake_.notify_all();
  }
  Drain(job);
  // Every task is claimed. Take the job off the queue so no worker joins it
  // any more, then wait for the workers still running one of its tasks: the
  // job lives on this stack.
  std::unique_lock lock(mutex_);
  const auto it = std::find(queue_.begin(), queue_.end(), &job);
  if (it != queue_.end()) {
    queue_.erase(it);
  }
  left_.wait(lock, [&job] { return job.users == 0; });
}

void WorkerPool::WorkerMain(unsigned index) {
  // Linux limits thread names to 15 characters.
  const std::string name = "quor-raster-" + std::to_string(index);
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (stop_) {
      return;
    }
    Job* job = queue_.front();
    ++job->users;
    lock.unlock();
    Drain(*job);
    lock.lock();
    // Exhausted: retire it so the next waiting job gets the workers.
    if (!queue_.empty() && queue_.front() == job) {
      queue_.pop_front();
    }
    --job->users;
    left_.notify_all();
  }
}

}  // namespace QuorD3D11::Raster
