#include "src/RuntimeCommon/MessageSerialization.h"

#include <google/protobuf/message_lite.h>

namespace Quor {

bool SerializeMessage(const google::protobuf::MessageLite& message, std::string& out) noexcept {
  out.clear();
  try {
    if (!message.IsInitialized()) return false;
    if (message.SerializePartialToString(&out)) return true;
  } catch (...) {
    // Out of memory while growing the string: reported like any failure.
  }
  out.clear();
  return false;
}

}  // namespace Quor
