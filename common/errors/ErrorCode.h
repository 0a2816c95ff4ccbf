// The public error codes and their printer.
#pragma once

#include <cstdint>
#include <string>

#include "common/errors/Quor_ErrorCode.h"

namespace QuorPublic {

#define QUOR_CPP_ERROR_CODE_ENUMERATOR(name, value) name = value,
enum class ErrorCode : int32_t { QUOR_ERROR_CODES(QUOR_CPP_ERROR_CODE_ENUMERATOR) };
#undef QUOR_CPP_ERROR_CODE_ENUMERATOR

// "QuorPublic::ErrorCode::" + the enumerator name; a value outside the table
// prints as "QuorPublic::ErrorCode(" + decimal + ")".
std::string ToString(ErrorCode code);

}  // namespace QuorPublic

// The C form prints through the same table. It lives in the global namespace,
// where argument-dependent lookup looks for the printer of a C enum.
std::string ToString(Quor_ErrorCode code);
