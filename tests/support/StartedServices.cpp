/*
 * Keeps one owner per record file: a move empties the source's path, so only the target removes
 * the file.
 */
#include "tests/support/StartedServices.h"

#include <system_error>
#include <utility>

namespace QuorTest {

StartedServices::~StartedServices() { drop(); }

StartedServices::StartedServices(StartedServices&& other) noexcept : path_(std::exchange(other.path_, {})) {}

StartedServices& StartedServices::operator=(StartedServices&& other) noexcept {
  if (this != &other) {
    // The record held so far goes first, or its file would stay behind.
    drop();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

void StartedServices::drop() noexcept {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
  path_.clear();
}

}  // namespace QuorTest
