// The size a runtime data region must have, by the kind of data it holds.
#pragma once

#include "common/errors/Enums.h"

namespace Quor {

// Bytes of one region of `type` for a runtime speaking protocol `version`
// (only the headset state grew, at version 14). A type without a region,
// Message included, throws "GetStorageSize unhandled: " + its printer text.
int GetStorageSize(DataType type, int version);

}  // namespace Quor
