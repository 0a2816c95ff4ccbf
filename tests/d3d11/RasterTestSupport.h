// Small scenes for the rasteriser tests: images in memory, the module's
// 40-byte vertices and quads, and a draw description around them.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d11/src/raster/RasterTypes.h"

namespace QuorD3D11::RasterTest {

using QuorShaderPrograms::Program;
namespace Raster = QuorD3D11::Raster;

// Formats without a case count as 4 bytes, so a format of another size needs its own case here, or
// the pitch and offsets in Image come out wrong. BC1 also falls through to 4, which is why the
// Image constructor tests for it separately.
inline std::uint32_t TexelBytes(std::uint32_t format) {
  switch (format) {
    case Raster::Format::R8Unorm: return 1;
    case Raster::Format::R16G16B16A16Float:
    case Raster::Format::R16G16B16A16Unorm:
    case Raster::Format::R32G32Float:
    case Raster::Format::R32FloatX8X24Typeless: return 8;
    case Raster::Format::R32G32B32Float: return 12;
    case Raster::Format::R32G32B32A32Float: return 16;
    default: return 4;
  }
}

inline bool IsBc1(std::uint32_t format) {
  return format == Raster::Format::BC1Typeless || format == Raster::Format::BC1Unorm ||
         format == Raster::Format::BC1UnormSrgb;
}

// Owns the pixels that Surface only points into, so an Image must outlive each Scene built on it
// and its bytes must not be reallocated in between.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t format = Raster::Format::R8G8B8A8Unorm;
  std::uint32_t pitch = 0;
  std::uint32_t slices = 1;
  std::vector<std::uint8_t> bytes;

  Image() = default;
  Image(std::uint32_t w, std::uint32_t h, std::uint32_t f = Raster::Format::R8G8B8A8Unorm, std::uint32_t s = 1)
      : width(w), height(h), format(f), slices(s) {
    const bool bc1 = IsBc1(f);
    const std::uint32_t bpp = TexelBytes(f);
    // BC1 stores 8 bytes per 4x4 block: width 8 gives 16 bytes per block row, unpadded. An RGBA8
    // row of width 4 takes 16 + 12 = 28.
    pitch = bc1 ? ((w + 3) / 4) * 8 : w * bpp + 12;  // padded rows catch pitch mistakes
    const std::uint32_t rows = bc1 ? (h + 3) / 4 : h;
    // Everything starts at zero, so a pixel no draw touched reads back with alpha 0.
    bytes.assign(static_cast<std::size_t>(pitch) * rows * s, 0);
  }

  // Counts rows of texels, so it suits uncompressed formats only; BC1 data has to be written to
  // bytes directly. With 4x4 RGBA8, At(1, 2) is byte 2 * 28 + 4 = 60. Nothing checks the range.
  std::uint8_t* At(std::uint32_t x, std::uint32_t y, std::uint32_t slice = 0) {
    const std::uint32_t bpp = TexelBytes(format);
    return bytes.data() + (static_cast<std::size_t>(slice) * height + y) * pitch + static_cast<std::size_t>(x) * bpp;
  }
  const std::uint8_t* At(std::uint32_t x, std::uint32_t y, std::uint32_t slice = 0) const {
    return const_cast<Image*>(this)->At(x, y, slice);
  }
  // Writes four bytes in memory order without converting, so it needs a format with four 8-bit
  // channels, and in a BGRA image the first argument lands in blue.
  void Set(std::uint32_t x, std::uint32_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a,
           std::uint32_t slice = 0) {
    std::uint8_t* p = At(x, y, slice);
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
  }
  void Fill(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    for (std::uint32_t s = 0; s < slices; ++s) {
      for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
          Set(x, y, r, g, b, a, s);
        }
      }
    }
  }
  Raster::Surface Surface(bool cube = false) {
    Raster::Surface s;
    s.data = bytes.data();
    s.width = width;
    s.height = height;
    s.rowPitch = pitch;
    // BC1 counts rows of blocks: an 8x4 image has one row, so its slice is 16 bytes.
    s.slicePitch = pitch * (IsBc1(format) ? (height + 3) / 4 : height);
    s.arraySize = slices;
    s.format = format;
    s.cube = cube;
    return s;
  }
};

// Call hands these over as raw bytes, so field order and size are part of the vertex layout.
struct Vertex {
  float position[3];
  float red[2];
  float green[2];
  float blue[2];
  float tenth;
};
static_assert(sizeof(Vertex) == 40);

// Matrices are stored by rows for column vectors, which puts a translation in elements 3, 7 and
// 11.
struct Constants {
  float mvp[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float color[4] = {1, 1, 1, 1};
};
static_assert(sizeof(Constants) == 144);

// A draw of one mesh: owns its buffers, hands out the DrawCall.
struct Scene {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  Constants constants;
  Raster::Surface texture;
  Raster::DrawCall call;

  Scene(Program program, Image& target) {
    call.vertexProgram = program;
    call.pixelProgram = program;
    call.hasVertexProgram = true;
    call.hasPixelProgram = true;
    call.target = target.Surface();
    call.viewport = Raster::Viewport{0, 0, static_cast<float>(target.width), static_cast<float>(target.height), 0, 1};
    call.hasViewport = true;
    call.rasterizer.cullMode = 3;
    call.rasterizer.depthClipEnable = false;
  }

  void SetTexture(Image& image, bool cube = false) { texture = image.Surface(cube); }

  // The module's quad: corners (x0, y0), (x0, y1), (x1, y1), (x1, y0) in clip
  // space with texture coordinates (u0, v1), (u0, v0), (u1, v0), (u1, v1).
  void AddQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, float z = 0) {
    // Indices are relative to the vertices already present, so several quads can share one draw.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    // Clip y points up while v points down, so the bottom corners at y0 take v1.
    const float corners[4][4] = {{x0, y0, u0, v1}, {x0, y1, u0, v0}, {x1, y1, u1, v0}, {x1, y0, u1, v1}};
    for (const auto& c : corners) {
      vertices.push_back(Vertex{{c[0], c[1], z}, {c[2], c[3]}, {c[2], c[3]}, {c[2], c[3]}, 1.0f});
    }
    // Both triangles share the diagonal 0-2 and run clockwise on screen when x0 < x1 and y0 < y1;
    // swapping one pair of bounds reverses the winding.
    for (std::uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u}) {
      indices.push_back(base + i);
    }
  }

  // A quad given in pixels of a target of the given size.
  void AddPixelQuad(float left, float top, float right, float bottom, std::uint32_t w, std::uint32_t h, float u0 = 0,
                    float v0 = 0, float u1 = 1, float v1 = 1) {
    // Pixel y grows downwards, so bottom becomes the lower clip y. On an 8-pixel-wide target, left
    // = 2 gives 2 / 8 * 2 - 1 = -0.5.
    AddQuad(left / w * 2 - 1, 1 - bottom / h * 2, right / w * 2 - 1, 1 - top / h * 2, u0, v0, u1, v1);
  }

  // Keeps the order given, so the caller decides the winding.
  void AddTriangle(const Vertex& a, const Vertex& b, const Vertex& c) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    indices.insert(indices.end(), {base, base + 1, base + 2});
  }

  // Buffer pointers are taken afresh on each call because adding vertices or indices may
  // reallocate the vectors. The result points into this Scene, so use it before changing the mesh
  // or moving the Scene.
  const Raster::DrawCall& Call() {
    call.vertices = Raster::VertexBuffer{reinterpret_cast<const std::uint8_t*>(vertices.data()),
                                         vertices.size() * sizeof(Vertex), sizeof(Vertex), 0};
    call.indices = Raster::IndexBuffer{reinterpret_cast<const std::uint8_t*>(indices.data()),
                                       indices.size() * sizeof(std::uint32_t), Raster::Format::R32Uint, 0};
    call.indexCount = static_cast<std::uint32_t>(indices.size());
    call.vsConstants = reinterpret_cast<const std::uint8_t*>(&constants);
    call.vsConstantsSize = sizeof constants;
    // Without SetTexture the surface has no data and the draw gets a null texture.
    call.texture = texture.data != nullptr ? &texture : nullptr;
    return call;
  }

  void Draw() { Raster::DrawIndexed(Call()); }
};

// The blend states the direct paths know (the module's, with alpha MAX, and
// the compositor's "over"), off, and one they do not.
enum class Blend { Off, Module, Over, Additive };

// Additive returns early and leaves the blend operations and alpha factors as the caller had them.
// Off still fills in the factors, but with blending disabled.
inline void SetBlend(Raster::BlendState& b, Blend blend) {
  b.blendEnable = blend != Blend::Off;
  if (blend == Blend::Additive) {
    b.srcBlend = 2;   // ONE
    b.destBlend = 2;  // ONE
    return;
  }
  b.srcBlend = 5;   // SRC_ALPHA
  b.destBlend = 6;  // INV_SRC_ALPHA
  b.blendOp = 1;    // ADD
  b.srcBlendAlpha = 2;                              // ONE
  b.destBlendAlpha = blend == Blend::Over ? 6 : 2;  // INV_SRC_ALPHA or ONE
  b.blendOpAlpha = blend == Blend::Over ? 1 : 5;    // ADD or MAX
}

// Maps pixels to clip space as AddPixelQuad does: (2, 2) on an 8x8 target becomes (-0.5, 0.5).
inline Vertex PixelVertex(float x, float y, std::uint32_t w, std::uint32_t h) {
  return Vertex{{x / w * 2 - 1, 1 - y / h * 2, 0}, {0, 0}, {0, 0}, {0, 0}, 1};
}

}  // namespace QuorD3D11::RasterTest
