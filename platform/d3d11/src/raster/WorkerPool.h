// The rasteriser's threads: a small persistent pool that draws the tiles of
// large draws. A caller hands over a job of numbered tasks and works on it
// itself, so a job finishes even when every worker is busy with another
// device's draw; it returns once every task has run.
//
// Tasks are claimed one at a time from a shared counter, so whichever thread
// runs takes the next unclaimed task, and the caller only ever waits for tasks
// another thread has claimed and is running. A worker that was woken but has
// not run yet (common on a loaded machine) holds nothing up: the job is shared
// and outlives the call, so a worker arriving late finds it exhausted.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace QuorD3D11::Raster {

class WorkerPool {
 public:
  using Task = std::function<void(std::uint32_t)>;

  // The process's pool: QUOR_D3D11_RASTER_THREADS threads in all (the caller
  // counts as one), by default the cores the process may run on, up to 8.
  static WorkerPool& Instance();

  explicit WorkerPool(unsigned threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  unsigned Threads() const { return static_cast<unsigned>(workers_.size()) + 1; }

  // Runs task(0) .. task(count - 1), each once, on the pool and the caller.
  void Run(std::uint32_t count, const Task& task);

 private:
  struct Job {
    const Task* task = nullptr;  // the caller's; called only for claimed tasks
    std::uint32_t count = 0;
    std::atomic<std::uint32_t> next{0};  // the next task to claim
    std::atomic<std::uint32_t> done{0};  // tasks finished
    std::mutex mutex;
    std::condition_variable finished;
    bool complete = false;  // every task has run; guarded by mutex
  };

  void WorkerMain(unsigned index);
  static void Drain(Job& job);

  std::mutex mutex_;
  std::condition_variable wake_;  // a job was queued, or stop
  std::deque<std::shared_ptr<Job>> queue_;
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace QuorD3D11::Raster
