// The runtime data regions this client holds open, by data type.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "common/errors/Enums.h"
#include "common/platform/Exclusive.h"
#include "common/platform/Optional.h"
#include "ipc/ConstSharedMemory.h"

namespace Quor {

// Every operation takes the map's own lock; the wanted-set lock of the client
// is taken before it, never after.
class SharedDataMap {
 public:
  // Opens the region `name` for `type` with the size of its record, or
  // switches an open entry to a new name. Same name: nothing happens.
  // Failures are logged and rethrown.
  void open(DataType type, const std::string& name);
  bool close(DataType type);
  bool closeAll();
  bool isOpen(DataType type);
  std::string nameOf(DataType type);

  // Copies `size` bytes from the start of the region into `destination`.
  // False when no region of the type is open; throws when it is too small.
  bool read(DataType type, void* destination, size_t size);
  // The same for the first of two types that has a region open, under one
  // taking of the lock: the type read, or empty when neither is open.
  Optional<DataType> readFirst(DataType first, DataType second, void* destination, size_t size);

  // The same for an image record, framed by a stamp at its start and a copy
  // in its last 8 bytes, which its writer renews one after the other around
  // the rows, in either order. Both stamps are read before the rows and
  // again after them: the copy is one whole frame only when all four agree.
  // Empty when no region of the type is open, else whether the copy is whole.
  Optional<bool> readStamped(DataType type, void* destination, size_t size);

 private:
  Exclusive<std::map<DataType, std::unique_ptr<ConstSharedMemory>>> regions_;
};

}  // namespace Quor
