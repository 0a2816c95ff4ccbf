// The fence of a device without 11.4 fences: an event query, polled on the
// immediate context (so its wait must happen on the backend's thread).
#pragma once

#include <d3d11.h>

#include "render/core/IFence.h"
#include "render/d3d11/Base_D3D.h"

namespace Quor {

class Fence_D3D : public IFence, public Base_D3D {
 public:
  // Issues the query behind the work submitted so far and flushes.
  Fence_D3D(std::shared_ptr<IRenderingBackend> backend, ComPtr<ID3D11Device> device,
            ComPtr<ID3D11DeviceContext> context);
  // Polls while the query answers S_FALSE, yielding between polls.
  void wait() override;

 private:
  ComPtr<ID3D11Query> query_;
};

}  // namespace Quor
