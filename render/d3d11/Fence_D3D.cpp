/*
 * Marks a point in the command stream with an event query and waits by polling until the GPU has
 * passed it.
 */
#include "render/d3d11/Fence_D3D.h"

#include <thread>

#include "common/errors/SystemErrorText.h"
#include "common/errors/ThrowStream.h"

namespace Quor {

Fence_D3D::Fence_D3D(std::shared_ptr<IRenderingBackend> backend, ComPtr<ID3D11Device> device,
                     ComPtr<ID3D11DeviceContext> context)
    : IFence(std::move(backend), false), Base_D3D(std::move(device), std::move(context)) {
  D3D11_QUERY_DESC desc{};
  desc.Query = D3D11_QUERY_EVENT;
  desc.MiscFlags = 0;
  const HRESULT hr = this->device()->CreateQuery(&desc, query_.put());
  if (FAILED(hr)) (ThrowStream("Failed to create fence query: ") << HResultToString(hr)).raise();
  // An event query has no Begin; End alone places the marker. The flush then sends it to the GPU
  // without waiting for a later submission.
  this->context()->End(query_.get());
  this->context()->Flush();
}

void Fence_D3D::wait() {
  for (;;) {
    const HRESULT hr = context()->GetData(query_.get(), nullptr, 0, 0);
    // S_FALSE is a success code that means "not finished yet", so FAILED would not catch it. A
    // real failure, such as a removed device, leaves the loop by the throw below.
    if (hr == S_FALSE) {
      std::this_thread::yield();
      continue;
    }
    if (FAILED(hr)) (ThrowStream("Unknown error from fence: ") << HResultToString(hr)).raise();
    return;
  }
}

}  // namespace Quor
