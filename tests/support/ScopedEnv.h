// An environment variable set for as long as this object lives: a switch
// that one test sets must not reach the tests after it in the same process.
// What was there before comes back; an absent variable comes back empty.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>

#include "tests/support/Portable.h"

namespace QuorTest {

class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
    const char* was = std::getenv(name_.c_str());
    before_ = was ? was : "";
    SetEnv(name_, value);
  }
  ~ScopedEnv() { SetEnv(name_, before_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::string before_;
};

}  // namespace QuorTest
