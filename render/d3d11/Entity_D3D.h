// An entity of the Direct3D backend with its own 144-byte constant buffer:
// mvp at 0, model at 64, colour at 128, the matrices written as rows.
#pragma once

#include <d3d11.h>

#include <glm/mat4x4.hpp>

#include "render/core/IEntity.h"
#include "render/d3d11/Base_D3D.h"

namespace Quor {

struct EntityConstantsBuffer {
  float mvp[16];
  float model[16];
  float color[4];
};
static_assert(sizeof(EntityConstantsBuffer) == 144, "the shaders' constant buffer is 144 bytes");

class Entity_D3D : public IEntity, public Base_D3D {
 public:
  Entity_D3D(std::shared_ptr<IRenderingBackend> backend, ComPtr<ID3D11Device> device,
             ComPtr<ID3D11DeviceContext> context);

  // Writes the constants and binds them to vertex constant slot 0.
  void writeConstants(const glm::mat4& mvp, const glm::mat4& model);

 private:
  ComPtr<ID3D11Buffer> constants_;
};

}  // namespace Quor
