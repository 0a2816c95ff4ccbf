/*
 * Owns one GPU constant buffer per entity and refills it before each draw. writeConstants must run
 * before the mesh's draw call, which reads whatever is bound to the slot at that moment.
 */
#include "render/d3d11/Entity_D3D.h"

#include <cstring>

#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "render/d3d11/HResultCheck.h"

namespace Quor {

Entity_D3D::Entity_D3D(std::shared_ptr<IRenderingBackend> backend, ComPtr<ID3D11Device> device,
                       ComPtr<ID3D11DeviceContext> context)
    : IEntity(std::move(backend)), Base_D3D(std::move(device), std::move(context)) {
  D3D11_BUFFER_DESC desc{};
  desc.ByteWidth = sizeof(EntityConstantsBuffer);
  // UpdateSubresource cannot write dynamic or immutable buffers, so the usage must be DEFAULT.
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
  CheckHResult(this->device()->CreateBuffer(&desc, nullptr, constants_.put()), "CreateBuffer");
}

void Entity_D3D::writeConstants(const glm::mat4& mvp, const glm::mat4& model) {
  // The three copies of 64, 64 and 16 bytes fill all 144, so no uninitialised byte reaches the
  // GPU.
  EntityConstantsBuffer constants;
  // glm holds columns; the shaders read rows.
  const glm::mat4 mvpRows = glm::transpose(mvp);
  // A translation that glm keeps in floats 12, 13 and 14 lands in floats 3, 7 and 11.
  const glm::mat4 modelRows = glm::transpose(model);
  const glm::vec4 colour = color();
  std::memcpy(constants.mvp, glm::value_ptr(mvpRows), sizeof constants.mvp);
  std::memcpy(constants.model, glm::value_ptr(modelRows), sizeof constants.model);
  std::memcpy(constants.color, glm::value_ptr(colour), sizeof constants.color);
  context()->UpdateSubresource(constants_.get(), 0, nullptr, &constants, 0, 0);
  ID3D11Buffer* buffers[1] = {constants_.get()};
  context()->VSSetConstantBuffers(0, 1, buffers);
}

}  // namespace Quor
