#include "WorkerPool.h"

#include <pthread.h>
#include <sched.h>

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
  // The cores this process may run on, not the machine's: more threads than
  // that only take turns, and a tile whose thread waits for its turn holds
  // the whole draw up.
  unsigned cores = std::thread::hardware_concurrency();
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int count = CPU_COUNT(&allowed);
    cores = count > 0 ? static_cast<unsigned>(count) : cores;
  }
  return std::clamp(cores, 1u, 8u);
}

}  // namespace

// The process-wide pool is never destroyed: a thread of the program may
// still draw while exit() runs the static destructors, and its workers,
// blocked waiting for work, end with the process.
WorkerPool& WorkerPool::Instance() {
  static WorkerPool* pool = new WorkerPool(ConfiguredThreads());
  return *pool;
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
      // the job unfinished.
    }
    if (job.done.fetch_add(1, std::memory_order_acq_rel) + 1 == job.count) {
      std::lock_guard lock(job.mutex);
      job.complete = true;
      job.finished.notify_all();
    }
  }
}

void WorkerPool::Run(std::uint32_t count, const Task& task) {
  if (count == 0) {
    return;
  }
  const auto job = std::make_shared<Job>();
  job->task = &task;
  job->count = count;
  const bool shared = !workers_.empty() && count > 1;
  if (shared) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(job);
    }
    wake_.notify_all();
  }
  Drain(*job);
  if (!shared) {
    return;
  }
  // Every task is claimed; wait for the ones still running elsewhere. After
  // that nothing calls `task` again, though workers may still hold the job.
  {
    std::unique_lock lock(job->mutex);
    job->finished.wait(lock, [&job] { return job->complete; });
  }
  std::lock_guard lock(mutex_);
  const auto it = std::find(queue_.begin(), queue_.end(), job);
  if (it != queue_.end()) {
    queue_.erase(it);
  }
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
    const std::shared_ptr<Job> job = queue_.front();
    lock.unlock();
    Drain(*job);
    lock.lock();
    // Exhausted: retire it so the next waiting job gets the workers.
    if (!queue_.empty() && queue_.front() == job) {
      queue_.pop_front();
    }
  }
}

}  // namespace QuorD3D11::Raster
