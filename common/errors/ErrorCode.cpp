#include "common/errors/ErrorCode.h"

namespace QuorPublic {

std::string ToString(ErrorCode code) {
  switch (code) {
#define QUOR_ERROR_CODE_CASE(name, value) \
  case ErrorCode::name:                   \
    return "QuorPublic::ErrorCode::" #name;
    QUOR_ERROR_CODES(QUOR_ERROR_CODE_CASE)
#undef QUOR_ERROR_CODE_CASE
  }
  return "QuorPublic::ErrorCode(" + std::to_string(static_cast<int32_t>(code)) + ")";
}

}  // namespace QuorPublic

// The public header writes the C enum out for hosts; it must say what the
// list says, value for value.
#define QUOR_ERROR_CODE_MATCHES(name, value)                      \
  static_assert(static_cast<int>(Quor_ErrorCode_##name) == value, \
                "Quor_ErrorCode_" #name " differs from the error code list");
QUOR_ERROR_CODES(QUOR_ERROR_CODE_MATCHES)
#undef QUOR_ERROR_CODE_MATCHES

std::string ToString(Quor_ErrorCode code) {
  return QuorPublic::ToString(static_cast<QuorPublic::ErrorCode>(code));
}
