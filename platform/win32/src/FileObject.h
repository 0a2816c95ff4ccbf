// An open file: the object behind a CreateFileW handle.
#pragma once

#include "KernelObject.h"

namespace QuorWin32 {

class FileObject final : public KernelObject {
 public:
  FileObject(int fd, bool canRead, bool canWrite) noexcept : fd_(fd), canRead_(canRead), canWrite_(canWrite) {}
  ~FileObject() override;
  FileObject(const FileObject&) = delete;
  FileObject& operator=(const FileObject&) = delete;

  ObjectKind kind() const noexcept override { return ObjectKind::File; }
  int fd() const noexcept { return fd_; }
  bool canRead() const noexcept { return canRead_; }
  bool canWrite() const noexcept { return canWrite_; }

 private:
  int fd_;
  bool canRead_;
  bool canWrite_;
};

}  // namespace QuorWin32
