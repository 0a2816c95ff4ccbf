// Direct3D and DXGI failures: the call's name, ": " and the HRESULT text.
#pragma once

#include <windows.h>

namespace Quor {

// Throws "<call>: <HRESULT text>"; "throwHResult: <HRESULT text>" for a null call.
[[noreturn]] void ThrowHResult(HRESULT hr, const char* call);

inline void CheckHResult(HRESULT hr, const char* call) {
  if (FAILED(hr)) ThrowHResult(hr, call);
}

}  // namespace Quor
