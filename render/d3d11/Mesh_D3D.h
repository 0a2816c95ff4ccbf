// Immutable vertex and index buffers; a mesh without indices has no buffers
// and draws nothing.
#pragma once

#include <d3d11.h>

#include <vector>

#include "render/core/IMesh.h"
#include "render/core/Vertex.h"
#include "render/d3d11/Base_D3D.h"

namespace Quor {

class Mesh_D3D : public IMesh, public Base_D3D {
 public:
  Mesh_D3D(std::shared_ptr<IRenderingBackend> backend, ComPtr<ID3D11Device> device,
           ComPtr<ID3D11DeviceContext> context, std::vector<Vertex>&& vertices, std::vector<uint32_t>&& indices);

  uint32_t indexCount() const override { return indexCount_; }
  // Binds the buffers to slot 0 as a triangle list and draws every index.
  void draw() const;

 private:
  ComPtr<ID3D11Buffer> vertexBuffer_;
  ComPtr<ID3D11Buffer> indexBuffer_;
  uint32_t indexCount_ = 0;
};

}  // namespace Quor
