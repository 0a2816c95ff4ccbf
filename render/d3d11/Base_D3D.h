// What a Direct3D resource holds of its backend: the device and the
// immediate context, as strong references.
#pragma once

#include <d3d11.h>

#include "render/d3d11/ComPtr.h"

namespace Quor {

class Base_D3D {
 public:
  Base_D3D(ComPtr<ID3D11Device> device, ComPtr<ID3D11DeviceContext> context)
      : device_(std::move(device)), context_(std::move(context)) {}

  ID3D11Device* device() const noexcept { return device_.get(); }
  ID3D11DeviceContext* context() const noexcept { return context_.get(); }

 protected:
  ~Base_D3D() = default;

 private:
  ComPtr<ID3D11Device> device_;
  ComPtr<ID3D11DeviceContext> context_;
};

}  // namespace Quor
