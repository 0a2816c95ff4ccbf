// A value that can only be reached while its own mutex is held.
#pragma once

#include <mutex>
#include <typeinfo>
#include <utility>

#include "common/errors/ThrowStream.h"

namespace Quor {

template <class T>
class Exclusive {
 public:
  // Holds the lock for as long as it lives, or until unlock().
  class Accessor {
   public:
    Accessor(std::mutex& mutex, T& value) : lock_(mutex), value_(&value) {}

    T& operator*() const { return *get(); }
    T* operator->() const { return get(); }

    // Unlocking twice throws std::system_error, as std::unique_lock does.
    void unlock() { lock_.unlock(); }

   private:
    T* get() const {
      if (!lock_.owns_lock()) (ThrowStream("Exclusive<") << typeid(T).name() << "> accessed while unlocked").raise();
      return value_;
    }

    std::unique_lock<std::mutex> lock_;
    T* value_;
  };

  template <class... Args>
  explicit Exclusive(Args&&... args) : value_(std::forward<Args>(args)...) {}

  Exclusive(const Exclusive&) = delete;
  Exclusive& operator=(const Exclusive&) = delete;

  [[nodiscard]] Accessor lock() { return Accessor(mutex_, value_); }

 private:
  std::mutex mutex_;
  T value_;
};

}  // namespace Quor
