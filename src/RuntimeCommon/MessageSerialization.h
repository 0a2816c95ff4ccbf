// Serializing the protocol messages without relying on how the protobuf
// runtime was built: a release runtime writes a message with an unset
// required field as if it were complete, a debug runtime aborts with a fatal
// check. Senders use this instead, which does neither.
#pragma once

#include <string>

namespace google::protobuf {
class MessageLite;
}

namespace Quor {

// Replaces `out` with the message's bytes. False (and `out` empty) when a
// required field is unset; never throws.
[[nodiscard]] bool SerializeMessage(const google::protobuf::MessageLite& message, std::string& out) noexcept;

}  // namespace Quor
