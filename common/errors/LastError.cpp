/*
 * Prints a captured Win32 error by passing its code to SystemErrorText; hasValue is not consulted,
 * so a code of 0 adds nothing to the output.
 */
#include "common/errors/LastError.h"

#include "common/errors/SystemErrorText.h"

namespace Quor {

std::ostream& operator<<(std::ostream& out, const LastError& error) { return out << SystemErrorText(error.code); }

}  // namespace Quor
