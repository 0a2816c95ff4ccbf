// The rasteriser's view of one draw: plain structures, no COM. The immediate
// context translates its bound state into a DrawCall and calls DrawIndexed;
// the rasteriser reads the memory the structures point to and writes only the
// render target's rows. Enum-like fields hold the Direct3D 11 / DXGI numeric
// values (D3D11_FILTER, D3D11_TEXTURE_ADDRESS_MODE, D3D11_BLEND, ...), so the
// context copies descriptions across without translating them.
//
// Pointers are borrowed for the duration of DrawIndexed only; sizes bound
// every read (a vertex or index past the end of its buffer reads as zero, as
// on Direct3D), so a bad draw never reads out of bounds.
//
// Building: src/raster/*.cpp has no dependency but the C++ library, threads
// and the two headers here. The raster tests (tests/d3d11/Raster*Test.cpp)
// call DrawIndexed directly, which the shared library does not export: build
// the sources once as a static PIC library (quor_d3d11_raster) that both
// quor-d3d11 and the d3d11 test program link.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QuorShaderPrograms.h"

namespace QuorD3D11::Raster {

// DXGI_FORMAT values the rasteriser reads or writes.
namespace Format {
inline constexpr std::uint32_t Unknown = 0;
inline constexpr std::uint32_t R32G32B32A32Float = 2;
inline constexpr std::uint32_t R32G32B32Float = 6;
inline constexpr std::uint32_t R16G16B16A16Float = 10;
inline constexpr std::uint32_t R16G16B16A16Unorm = 11;
inline constexpr std::uint32_t R32G32Float = 16;
inline constexpr std::uint32_t R32FloatX8X24Typeless = 21;
inline constexpr std::uint32_t R10G10B10A2Unorm = 24;
inline constexpr std::uint32_t R11G11B10Float = 26;
inline constexpr std::uint32_t R8G8B8A8Typeless = 27;
inline constexpr std::uint32_t R8G8B8A8Unorm = 28;
inline constexpr std::uint32_t R8G8B8A8UnormSrgb = 29;
inline constexpr std::uint32_t R32Float = 41;
inline constexpr std::uint32_t R32Uint = 42;
inline constexpr std::uint32_t R16Uint = 57;
inline constexpr std::uint32_t R8Unorm = 61;
inline constexpr std::uint32_t BC1Typeless = 70;
inline constexpr std::uint32_t BC1Unorm = 71;
inline constexpr std::uint32_t BC1UnormSrgb = 72;
inline constexpr std::uint32_t B8G8R8A8Unorm = 87;
inline constexpr std::uint32_t B8G8R8A8Typeless = 90;
inline constexpr std::uint32_t B8G8R8A8UnormSrgb = 91;
}  // namespace Format

// A 2D image (or the six faces of a cube map) in memory. For a render target
// the format is the view's format; for a texture, the shader-resource view's.
// BC1 rows are rows of 4x4 blocks (rowPitch bytes per block row).
struct Surface {
  std::uint8_t* data = nullptr;  // first row of array slice 0, mip 0
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t rowPitch = 0;    // bytes from one row (block row) to the next
  std::uint32_t slicePitch = 0;  // bytes from one array slice to the next
  std::uint32_t arraySize = 1;   // 6 for a cube map
  std::uint32_t format = Format::Unknown;
  bool cube = false;  // sampled by direction (a TEXTURECUBE view)
};

// D3D11_SAMPLER_DESC, the fields the rasteriser uses. The default is the
// state Direct3D uses when no sampler is bound.
struct SamplerState {
  std::uint32_t filter = 0x15;  // D3D11_FILTER_MIN_MAG_MIP_LINEAR
  std::uint32_t addressU = 3;   // D3D11_TEXTURE_ADDRESS_CLAMP
  std::uint32_t addressV = 3;
  std::uint32_t addressW = 3;
  float borderColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// Render target 0 of D3D11_BLEND_DESC. The default is blending off.
struct BlendState {
  bool blendEnable = false;
  std::uint32_t srcBlend = 2;        // D3D11_BLEND_ONE
  std::uint32_t destBlend = 1;       // D3D11_BLEND_ZERO
  std::uint32_t blendOp = 1;         // D3D11_BLEND_OP_ADD
  std::uint32_t srcBlendAlpha = 2;   // D3D11_BLEND_ONE
  std::uint32_t destBlendAlpha = 1;  // D3D11_BLEND_ZERO
  std::uint32_t blendOpAlpha = 1;    // D3D11_BLEND_OP_ADD
  std::uint8_t renderTargetWriteMask = 0x0F;
};

struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

// D3D11_RASTERIZER_DESC, the fields the rasteriser uses. The default is the
// state Direct3D uses when no rasterizer state is bound.
struct RasterizerState {
  std::uint32_t fillMode = 3;  // D3D11_FILL_SOLID (wireframe is drawn solid)
  std::uint32_t cullMode = 3;  // D3D11_CULL_BACK
  bool frontCounterClockwise = false;
  bool depthClipEnable = true;
  bool scissorEnable = false;
};

struct Viewport {
  float topLeftX = 0.0f;
  float topLeftY = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  float minDepth = 0.0f;
  float maxDepth = 1.0f;
};

// The vertex buffer at input slot 0.
struct VertexBuffer {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;  // bytes of the whole buffer
  std::uint32_t stride = 0;
  std::uint32_t offset = 0;
};

struct IndexBuffer {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::uint32_t format = Format::R32Uint;  // or Format::R16Uint
  std::uint32_t offset = 0;
};

// Byte offsets of the five vertex elements within a vertex, from the input
// layout (POSITION, TEXCOORD0, TEXCOORD1, TEXCOORD2, TEXCOORD3). An element the
// layout does not provide is marked absent and reads as zero.
struct InputLayout {
  static constexpr std::uint32_t Absent = 0xFFFFFFFFu;
  std::uint32_t offsets[5] = {0, 12, 20, 28, 36};
};

// What a draw did, for tests and diagnostics.
struct DrawStats {
  std::uint64_t copiedPixels = 0;  // stored by the copy path
  std::uint64_t shadedPixels = 0;  // run through the pixel program
  std::uint64_t directPixels = 0;  // 1:1 texels tinted and/or blended by the direct path
  std::uint64_t filteredPixels = 0;  // of the shaded pixels, those FilteredSpan drew in one pass
};

// Where a draw writes, asked for once the draw is set up (DrawCall::targetRows):
// a target that keeps what it showed before (a shared texture's back buffer
// is refreshed from the published image before a partial write) can skip that
// for a draw that replaces every pixel.
class TargetRows {
 public:
  // `whole`: the draw stores a value of its own, not blended and in every
  // channel, into every pixel of the target, so nothing the rows held before
  // can show. Called once a draw, also for one that draws nothing; null
  // draws nothing. Must not throw.
  virtual std::uint8_t* Rows(bool whole) = 0;

 protected:
  ~TargetRows() = default;
};

struct DrawCall {
  QuorShaderPrograms::Program vertexProgram = QuorShaderPrograms::Program::PureTexture;
  QuorShaderPrograms::Program pixelProgram = QuorShaderPrograms::Program::PureTexture;
  bool hasVertexProgram = false;  // without both programs nothing is drawn
  bool hasPixelProgram = false;

  std::uint32_t topology = 4;  // D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST; others draw nothing
  InputLayout layout;
  VertexBuffer vertices;
  IndexBuffer indices;

  // Vertex-stage constant buffer slot 0 (the entity constants); bytes past
  // `size` read as zero.
  const std::uint8_t* vsConstants = nullptr;
  std::size_t vsConstantsSize = 0;

  // Pixel-stage slot 0. Without a texture every sample reads (0, 0, 0, 0).
  const Surface* texture = nullptr;
  SamplerState sampler;

  Surface target;  // render target 0; data == nullptr draws nothing
  // When set, target.data is not read: the rows come from here instead.
  TargetRows* targetRows = nullptr;
  Viewport viewport;
  bool hasViewport = false;  // without a viewport nothing is drawn
  RasterizerState rasterizer;
  Rect scissor;  // used when rasterizer.scissorEnable

  BlendState blend;
  float blendFactor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  std::uint32_t sampleMask = 0xFFFFFFFFu;  // bit 0 clear: nothing is written

  std::uint32_t indexCount = 0;
  std::uint32_t startIndex = 0;
  std::int32_t baseVertex = 0;

  // The copy path, the direct (1:1 tint and blend) path and the filtered
  // span are optimisations with the general path's results; off only to
  // compare them.
  bool allowCopyPath = true;
  DrawStats* stats = nullptr;  // when set, receives the draw's counts
};

// Draws an indexed triangle list synchronously: when it returns, the target's
// rows hold the result. Large draws are split across the rasteriser's worker
// threads. Never throws (a draw that cannot get memory is dropped). Thread
// safe: draws from several threads run concurrently (they must not write the
// same target at the same time, as on one Direct3D device).
void DrawIndexed(const DrawCall& call);

}  // namespace QuorD3D11::Raster
