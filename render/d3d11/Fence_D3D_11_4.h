// The fence of a device with 11.4 fences: an ID3D11Fence that sets a kernel
// event, so the wait may happen later in the frame and on any thread.
#pragma once

#include <d3d11_4.h>

#include "render/core/IFence.h"
#include "render/d3d11/Base_D3D.h"

namespace Quor {

class Fence_D3D_11_4 : public IFence, public Base_D3D {
 public:
  Fence_D3D_11_4(std::shared_ptr<IRenderingBackend> backend, ComPtr<ID3D11Device> device,
                 ComPtr<ID3D11DeviceContext> context, const ComPtr<ID3D11Device5>& device5,
                 const ComPtr<ID3D11DeviceContext4>& context4);
  ~Fence_D3D_11_4() override;
  Fence_D3D_11_4(const Fence_D3D_11_4&) = delete;
  Fence_D3D_11_4& operator=(const Fence_D3D_11_4&) = delete;

  void wait() override;

 private:
  ComPtr<ID3D11Fence> fence_;
  HANDLE event_ = nullptr;
};

}  // namespace Quor
