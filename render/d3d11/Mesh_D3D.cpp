/*
 * Uploads a mesh once into immutable GPU buffers and draws it from them. The constructor takes
 * over the vectors and frees them when it ends; draw() sets only the input buffers and topology,
 * so shaders, constants and blending must be bound before it.
 */
#include "render/d3d11/Mesh_D3D.h"

#include "render/d3d11/HResultCheck.h"

namespace Quor {
namespace {

// An immutable buffer must get its contents at creation, and Direct3D refuses one of zero bytes.
// The data is copied during the call, so the caller may free it afterwards.
ComPtr<ID3D11Buffer> ImmutableBuffer(ID3D11Device* device, const void* data, size_t bytes, UINT bind) {
  D3D11_BUFFER_DESC desc{};
  desc.ByteWidth = static_cast<UINT>(bytes);
  desc.Usage = D3D11_USAGE_IMMUTABLE;
  desc.BindFlags = bind;
  D3D11_SUBRESOURCE_DATA initial{};
  initial.pSysMem = data;
  ComPtr<ID3D11Buffer> buffer;
  CheckHResult(device->CreateBuffer(&desc, &initial, buffer.put()), "CreateBuffer");
  return buffer;
}

}  // namespace

Mesh_D3D::Mesh_D3D(std::shared_ptr<IRenderingBackend> backend, ComPtr<ID3D11Device> device,
                   ComPtr<ID3D11DeviceContext> context, std::vector<Vertex>&& vertices,
                   std::vector<uint32_t>&& indices)
    : IMesh(std::move(backend)), Base_D3D(std::move(device), std::move(context)) {
  const std::vector<Vertex> ownedVertices(std::move(vertices));
  const std::vector<uint32_t> ownedIndices(std::move(indices));
  // Vertices without indices are dropped as well: the buffers stay empty and the count stays 0,
  // which draw() tests.
  if (ownedIndices.empty()) return;
  vertexBuffer_ = ImmutableBuffer(this->device(), ownedVertices.data(), ownedVertices.size() * sizeof(Vertex),
                                  D3D11_BIND_VERTEX_BUFFER);
  indexBuffer_ = ImmutableBuffer(this->device(), ownedIndices.data(), ownedIndices.size() * sizeof(uint32_t),
                                 D3D11_BIND_INDEX_BUFFER);
  // Six indices make a 24-byte index buffer, a count of 6 and two triangles.
  indexCount_ = static_cast<uint32_t>(ownedIndices.size());
}

void Mesh_D3D::draw() const {
  if (indexCount_ == 0) return;
  ID3D11Buffer* buffers[1] = {vertexBuffer_.get()};
  const UINT stride = sizeof(Vertex);
  const UINT offset = 0;
  context()->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
  // The format must match the uint32_t elements of the index buffer.
  context()->IASetIndexBuffer(indexBuffer_.get(), DXGI_FORMAT_R32_UINT, 0);
  context()->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  context()->DrawIndexed(indexCount_, 0, 0);
}

}  // namespace Quor
