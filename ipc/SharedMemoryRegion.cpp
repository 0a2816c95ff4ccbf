#include "ipc/SharedMemoryRegion.h"

#include <utility>

#include "common/errors/CurrentExceptionText.h"
#include "common/errors/LastError.h"
#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"
#include "common/platform/Handles.h"

namespace Quor {

SharedMemoryRegion::SharedMemoryRegion(std::string name, bool readOnly) : name_(std::move(name)), readOnly_(readOnly) {}

SharedMemoryRegion::~SharedMemoryRegion() {
  LogStream(LogLevel::Debug, "Closing shared memory at: ") << name_;
  if (mapping_ && view_.data()) {
    if (!UnmapViewOfFile(view_.data())) {
      const LastError error = LastError::Capture();
      LogStream(LogLevel::Error, "UnmapViewOfFile(") << static_cast<const void*>(view_.data()) << ") " << ": " << " "
                                                     << error;
    }
  }
  view_ = {};
  CloseHandleChecked(mapping_);
}

void SharedMemoryRegion::open(size_t bytesToMap) {
  const DWORD access = readOnly_ ? FILE_MAP_READ : FILE_MAP_ALL_ACCESS;
  HANDLE mapping = OpenFileMappingA(access, FALSE, name_.c_str());
  const LastError openError = LastError::Capture();
  CloseHandleChecked(mapping_);
  mapping_ = mapping;
  if (!mapping_) (ThrowStream("OpenFileMapping ") << openError).raise();

  if (view_.data()) ThrowStream("double mapping").raise();

  void* view = MapViewOfFile(mapping_, access, 0, 0, bytesToMap);
  if (!view) {
    const LastError error = LastError::Capture();
    (ThrowStream("Unable to map file ") << error).raise();
  }
  view_ = std::span<std::byte>(static_cast<std::byte*>(view), bytesToMap);
  LogStream(LogLevel::Debug, "Opened shared memory at: ") << name_ << " " << bytesToMap;
}

void SharedMemoryRegion::CheckSize(size_t required, size_t actual) const {
  if (actual < required) {
    (ThrowStream("Shared memory size mismatch for ") << name_ << ": " << required << ", " << actual).raise();
  }
}

std::unique_ptr<SharedMemoryRegion> OpenSharedMemory(const std::string& name, size_t bytesToMap, bool readOnly) {
  try {
    auto region = std::make_unique<SharedMemoryRegion>(name, readOnly);
    region->open(bytesToMap);
    return region;
  } catch (...) {
    (ThrowStream("Unable to open shared mem at ") << name << ": " << CurrentExceptionText()).raise();
  }
}

}  // namespace Quor
