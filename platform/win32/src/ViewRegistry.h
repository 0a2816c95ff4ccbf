// The mapped views of the process, by the address MapViewOfFile returned.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "MappingSection.h"

namespace QuorWin32 {

class ViewRegistry {
 public:
  struct View {
    void* base;     // what mmap returned (page aligned)
    size_t length;  // what was mmap'd
    std::shared_ptr<MappingSection> section;
  };

  static ViewRegistry& instance();

  void add(void* address, View view);
  // The view starting at `address`, removed from the registry; nullopt when
  // no view starts there.
  std::optional<View> remove(const void* address);
  std::vector<View> drain();

 private:
  std::mutex mutex_;
  std::map<const void*, View> views_;
};

}  // namespace QuorWin32
