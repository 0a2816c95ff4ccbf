// A pass of the Direct3D backend; its targets provide the view to draw into.
#pragma once

#include <d3d11.h>

#include "render/core/IRenderPass.h"
#include "render/d3d11/Base_D3D.h"

namespace Quor {

class D3D11RenderPass : public IRenderPass, public Base_D3D {
 public:
  D3D11RenderPass(std::shared_ptr<IRenderingBackend> backend, std::shared_ptr<IRenderTarget> target,
                  ComPtr<ID3D11Device> device, ComPtr<ID3D11DeviceContext> context)
      : IRenderPass(std::move(backend), std::move(target)), Base_D3D(std::move(device), std::move(context)) {}

  virtual ID3D11RenderTargetView* renderTargetView() const = 0;
};

}  // namespace Quor
