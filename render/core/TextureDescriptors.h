// The texture descriptors a host passes; their memory layouts are fixed.
#pragma once

#include <cstdint>

struct ID3D11Texture2D;

namespace QuorPublic {

// graphicsAPI holds a QuorPublic::GraphicsAPI value: DirectX 0, OpenGL 1, Metal 2.
struct CompositorTexture {
  int32_t graphicsAPI = 0;
};

}  // namespace QuorPublic

struct Quor_DX11Texture : QuorPublic::CompositorTexture {
  ID3D11Texture2D* texture = nullptr;
};

struct Quor_GLTexture : QuorPublic::CompositorTexture {
  uint32_t textureId = 0;
  void* context = nullptr;  // not used on Windows; left 0
};

static_assert(sizeof(Quor_DX11Texture) == 16 && sizeof(Quor_GLTexture) == 16,
              "texture descriptors are 16-byte binary records");
