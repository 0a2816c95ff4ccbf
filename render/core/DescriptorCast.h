// Reading a public texture descriptor as the type of one graphics interface.
#pragma once

#include "common/errors/Enums.h"
#include "common/errors/ThrowStream.h"
#include "render/core/TextureDescriptors.h"

namespace Quor {

template <class Descriptor>
struct DescriptorApi;
template <>
struct DescriptorApi<Quor_DX11Texture> {
  static constexpr QuorPublic::GraphicsAPI value = QuorPublic::GraphicsAPI::DirectX;
};
template <>
struct DescriptorApi<Quor_GLTexture> {
  static constexpr QuorPublic::GraphicsAPI value = QuorPublic::GraphicsAPI::OpenGL;
};

// Throws "Invalid QuorPublic::CompositorTexture cast, expected: <api> instead
// of <given api>" when the descriptor is of another interface.
template <class Descriptor>
const Descriptor& DescriptorCast(const QuorPublic::CompositorTexture& descriptor) {
  const auto given = static_cast<QuorPublic::GraphicsAPI>(descriptor.graphicsAPI);
  if (given != DescriptorApi<Descriptor>::value) {
    (ThrowStream("Invalid QuorPublic::CompositorTexture cast, expected: ")
     << DescriptorApi<Descriptor>::value << " instead of " << given)
        .raise();
  }
  return static_cast<const Descriptor&>(descriptor);
}

}  // namespace Quor
