#include "headset/SharedDataMap.h"

#include <cstring>
#include <utility>

#include "common/errors/CurrentExceptionText.h"
#include "common/logging/LogStream.h"
#include "ipc/StorageSize.h"

namespace Quor {

void SharedDataMap::open(DataType type, const std::string& name) {
  try {
    const size_t size = static_cast<size_t>(GetStorageSize(type, 18));
    auto regions = regions_.lock();
    auto found = regions->find(type);
    if (found == regions->end()) {
      (*regions)[type] = std::make_unique<ConstSharedMemory>(name, size);
      return;
    }
    if (found->second->name() == name) return;
    LogStream(LogLevel::Debug) << "Switching registration for " << type << " from " << found->second->name() << " to "
                               << name;
    auto replacement = std::make_unique<ConstSharedMemory>(name, size);
    std::swap(found->second, replacement);
  } catch (...) {
    LogStream(LogLevel::Warning) << "Unable to open shared memory of type " << type << "at " << name << ": "
                                 << CurrentExceptionText();
    throw;
  }
}

bool SharedDataMap::close(DataType type) {
  std::unique_ptr<ConstSharedMemory> closing;
  auto regions = regions_.lock();
  auto found = regions->find(type);
  if (found == regions->end()) return false;
  closing = std::move(found->second);
  regions->erase(found);
  return true;
}

bool SharedDataMap::closeAll() {
  auto regions = regions_.lock();
  const bool any = !regions->empty();
  regions->clear();
  return any;
}

bool SharedDataMap::isOpen(DataType type) {
  auto regions = regions_.lock();
  return regions->count(type) != 0;
}

std::string SharedDataMap::nameOf(DataType type) {
  auto regions = regions_.lock();
  auto found = regions->find(type);
  return found == regions->end() ? std::string() : found->second->name();
}

bool SharedDataMap::read(DataType type, void* destination, size_t size) {
  auto regions = regions_.lock();
  auto found = regions->find(type);
  if (found == regions->end()) return false;
  const ConstSharedMemory& region = *found->second;
  region.CheckSize(size, region.size());
  std::memcpy(destination, region.view().data(), size);
  return true;
}

}  // namespace Quor
