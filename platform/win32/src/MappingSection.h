// The memory behind a file mapping: shared by its handle and its views.
#pragma once

#include <cstdint>
#include <memory>

#include "KernelObject.h"
#include "SharedObject.h"

namespace QuorWin32 {

// One of: a named object in shared memory (`shared` set; the data follows its
// header page), an unnamed memfd, or a file (a duplicate of the file handle's
// descriptor, so the mapping outlives CloseHandle of the file as on Windows).
// Views hold the section, so it lives until the last view is unmapped.
class MappingSection {
 public:
  MappingSection(std::shared_ptr<SharedObject> shared) noexcept;
  MappingSection(int ownedFd, uint64_t size, bool writable, bool fdWritable) noexcept;
  ~MappingSection();
  MappingSection(const MappingSection&) = delete;
  MappingSection& operator=(const MappingSection&) = delete;

  int fd() const noexcept { return shared_ ? shared_->fd() : fd_; }
  uint64_t offset() const noexcept { return shared_ ? shared_->dataOffset() : 0; }
  uint64_t size() const noexcept { return size_; }
  // Whether the protection allows writable views, and whether the descriptor does.
  bool writable() const noexcept { return writable_; }
  bool fdWritable() const noexcept { return shared_ ? shared_->writable() : fdWritable_; }

 private:
  std::shared_ptr<SharedObject> shared_;
  int fd_ = -1;
  uint64_t size_ = 0;
  bool writable_ = false;
  bool fdWritable_ = false;
};

// A file-mapping handle: the section and the rights this handle was opened with.
class MappingObject final : public KernelObject {
 public:
  MappingObject(std::shared_ptr<MappingSection> section, bool mayWrite) noexcept
      : section_(std::move(section)), mayWrite_(mayWrite) {}
  ObjectKind kind() const noexcept override { return ObjectKind::Mapping; }
  const std::shared_ptr<MappingSection>& section() const noexcept { return section_; }
  bool mayWrite() const noexcept { return mayWrite_; }

 private:
  std::shared_ptr<MappingSection> section_;
  bool mayWrite_;
};

}  // namespace QuorWin32
