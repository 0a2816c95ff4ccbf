// A second thread for the render thread's CPU work: one job at a time, so
// the two eyes of a frame are drawn at once.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace QuorHost {

class EyeWorker {
 public:
  EyeWorker();
  ~EyeWorker();
  EyeWorker(const EyeWorker&) = delete;
  EyeWorker& operator=(const EyeWorker&) = delete;

  // Starts `job` on the worker; the previous job must have been waited for.
  void start(std::function<void()> job);
  // Returns when the started job has finished.
  void wait();

 private:
  void loop();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> job_;
  bool busy_ = false;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace QuorHost
