/*
 * Turns a failed HRESULT into an exception that names the call.
 */
#include "render/d3d11/HResultCheck.h"

#include "common/errors/SystemErrorText.h"
#include "common/errors/ThrowStream.h"

namespace Quor {

void ThrowHResult(HRESULT hr, const char* call) {
  (ThrowStream(call != nullptr ? call : "throwHResult") << ": " << HResultToString(hr)).raise();
}

}  // namespace Quor
