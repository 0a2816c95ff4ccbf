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

std::string ToString(Quor_ErrorCode code) {
  return QuorPublic::ToString(static_cast<QuorPublic::ErrorCode>(code));
}
