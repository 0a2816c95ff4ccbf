#include "plugin/ModulePin.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace Quor {

#if defined(_WIN32)
void PinThisModule() noexcept {
  HMODULE self = nullptr;
  // Any address inside this module names it; a failure leaves the module
  // as the host loaded it.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(&PinThisModule), &self);
}
#else
void PinThisModule() noexcept {}
#endif

}  // namespace Quor
