#include "MappingSection.h"

#include <unistd.h>
#include <windows.h>

namespace QuorWin32 {

MappingSection::MappingSection(std::shared_ptr<SharedObject> shared) noexcept
    : shared_(std::move(shared)),
      size_(shared_->dataSize()),
      writable_((shared_->flags() & 0xFF) == PAGE_READWRITE) {}

MappingSection::MappingSection(int ownedFd, uint64_t size, bool writable, bool fdWritable) noexcept
    : fd_(ownedFd), size_(size), writable_(writable), fdWritable_(fdWritable) {}

MappingSection::~MappingSection() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace QuorWin32
