// The runtime data regions this client holds open, by data type.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "common/errors/Enums.h"
#include "common/platform/Exclusive.h"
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

  // The same for an image record, whose writer changes the stamp copy in its
  // last 8 bytes first and the stamp at its start last: the start stamp is
  // read first, then the rest, the end copy last, whatever order a plain
  // memory copy would take (large ones run back to front), so that equal
  // stamps in the copy mean one whole frame.
  bool readStamped(DataType type, void* destination, size_t size);

 private:
  Exclusive<std::map<DataType, std::unique_ptr<ConstSharedMemory>>> regions_;
};

}  // namespace Quor
