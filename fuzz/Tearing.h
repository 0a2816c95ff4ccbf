// Keeps one stretch of shared memory changing between two values, as a
// writer in another process would while the code under test reads it, so
// that its reads are torn. The first value is written at once either way.
//
// Under the thread sanitizer no thread runs: inside one process it would
// report the deliberate race instead of a fault (the real writer is another
// process, which that sanitizer cannot see), so such a build replays the
// inputs with the first value alone.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>

#include "common/platform/ThreadName.h"

#if defined(__SANITIZE_THREAD__)
#define QUOR_FUZZ_RACING_WRITERS 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUOR_FUZZ_RACING_WRITERS 0
#endif
#endif
#ifndef QUOR_FUZZ_RACING_WRITERS
#define QUOR_FUZZ_RACING_WRITERS 1
#endif

namespace QuorFuzz {

class Tearing {
 public:
  // `first` and `second` are as long as the stretch at `at`.
  Tearing(uint8_t* at, std::string first, std::string second)
      : at_(at), first_(std::move(first)), second_(std::move(second)) {
    write(first_);
    if (!QUOR_FUZZ_RACING_WRITERS) return;
    thread_ = std::thread([this] {
      Quor::SetThreadName("FuzzTearing");
      while (!stop_.load(std::memory_order_relaxed)) {
        write(first_);
        write(second_);
      }
    });
  }
  ~Tearing() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
  }
  Tearing(const Tearing&) = delete;
  Tearing& operator=(const Tearing&) = delete;

 private:
  void write(const std::string& value) {
    for (size_t i = 0; i < value.size(); ++i) {
      std::atomic_ref<uint8_t>(at_[i]).store(static_cast<uint8_t>(value[i]), std::memory_order_relaxed);
    }
  }

  uint8_t* at_;
  std::string first_, second_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace QuorFuzz
