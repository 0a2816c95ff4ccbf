#include "ipc/StorageSize.h"

#include "common/errors/ThrowStream.h"

namespace Quor {

int GetStorageSize(DataType type, int version) {
  switch (type) {
    case DataType::HeadsetState:
      return version <= 13 ? 168 : 184;
    case DataType::Orientation:
    case DataType::Position:
      return 784;
    case DataType::Gaze:
      return 1440;
    case DataType::EyeImage:
      return 460936;
    case DataType::PositionImage:
      return 921736;
    case DataType::Metrics:
      return 512;
    case DataType::Message:
      break;
  }
  (ThrowStream("GetStorageSize unhandled: ") << type).raise();
}

}  // namespace Quor
