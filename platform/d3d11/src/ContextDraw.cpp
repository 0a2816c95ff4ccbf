// Draws: the bound pipeline state translated into the rasteriser's plain
// description of one draw (raster/RasterTypes.h).
#include <algorithm>
#include <numeric>
#include <vector>

#include "Buffer.h"
#include "Context.h"
#include "Formats.h"
#include "Shaders.h"
#include "States.h"
#include "Texture2D.h"
#include "Views.h"

#include "raster/RasterTypes.h"

namespace QuorD3D11 {

namespace {

// `data` is where the draw reads or writes the view's first subresource.
Raster::Surface SurfaceOf(Texture2D& texture, const ViewRange& range, std::uint8_t* data) {
  TextureStorage& storage = texture.storage();
  // The surface starts at the view's first mip and slice, not at the start of the texture, so
  // `data` must belong to this same subresource.
  const UINT index = range.firstMip + range.firstSlice * texture.desc().MipLevels;
  const Subresource& sub = storage.subresource(index);
  Raster::Surface surface;
  surface.data = data;
  surface.width = sub.width;
  surface.height = sub.height;
  surface.rowPitch = sub.rowPitch;
  // The slice pitch is that of the whole storage, since consecutive slices of a view lie a full
  // mip chain apart.
  surface.slicePitch = static_cast<std::uint32_t>(storage.slicePitch());
  surface.arraySize = range.sliceCount;
  surface.format = static_cast<std::uint32_t>(range.format);
  surface.cube = range.cube;
  return surface;
}

// Must agree with the index in SurfaceOf, or data and dimensions would describe different
// subresources. With 4 mips, mip 1 of slice 2 is 1 + 2 * 4 = 9.
UINT SubresourceOf(const Texture2D& texture, const ViewRange& range) {
  return range.firstMip + range.firstSlice * texture.desc().MipLevels;
}

// Points `call` at the buffer's bytes; false without a buffer.
bool BufferBytes(ID3D11Buffer* bound, const std::uint8_t** data, std::size_t* size) {
  Buffer* buffer = Implementation<Buffer>(bound);
  // The outputs are left alone, so the draw keeps its default values for a missing buffer.
  if (buffer == nullptr) return false;
  *data = buffer->data();
  *size = buffer->size();
  return true;
}

}  // namespace

// Builds the draw from the bound state; false when nothing can be drawn
// (no shaders, layout, vertex buffer or render target), as on Direct3D.
bool Context::drawIndexed(const void* indices, std::size_t indicesSize, DXGI_FORMAT indexFormat, UINT indexOffset,
                          UINT IndexCount, UINT StartIndexLocation, INT BaseVertexLocation) {
  Raster::DrawCall call;
  VertexShader* vs = Implementation<VertexShader>(state_.vs.shader.get());
  PixelShader* ps = Implementation<PixelShader>(state_.ps.shader.get());
  InputLayout* layout = Implementation<InputLayout>(state_.inputLayout.get());
  RenderTargetView* target = Implementation<RenderTargetView>(state_.renderTargets[0].get());
  // These four are required. Constants, texture, sampler, viewport and the state objects are
  // optional: without them the fields of `call` keep their defaults.
  if (vs == nullptr || ps == nullptr || layout == nullptr || target == nullptr) return false;
  call.vertexProgram = vs->program();
  call.pixelProgram = ps->program();
  call.hasVertexProgram = call.hasPixelProgram = true;
  call.topology = state_.topology;
  for (UINT i = 0; i < VertexInputCount; ++i) call.layout.offsets[i] = layout->offsets()[i];

  // Vertices come from slot 0 alone; the stride and offset below belong to the same slot.
  if (!BufferBytes(state_.vertexBuffers[0].get(), &call.vertices.data, &call.vertices.size)) return false;
  call.vertices.stride = state_.strides[0];
  call.vertices.offset = state_.offsets[0];
  call.indices.data = static_cast<const std::uint8_t*>(indices);
  call.indices.size = indicesSize;
  call.indices.format = static_cast<std::uint32_t>(indexFormat);
  call.indices.offset = indexOffset;
  if (BufferBytes(state_.vs.constantBuffers[0].get(), &call.vsConstants, &call.vsConstantsSize)) {
    // The shader sees the bound range; what lies past the buffer reads as 0.
    const std::size_t first = std::size_t{state_.vs.firstConstants[0]} * 16;
    // Ranges are bound in constants of 16 bytes. With a first constant of 16, a count of 16 and a
    // buffer of 400 bytes, the range starts at byte 256, asks for 256 bytes and gets the 144 that
    // exist.
    const std::size_t count = std::size_t{state_.vs.constantCounts[0]} * 16;
    // A range that starts past the end gives 0 here instead of wrapping to a huge size, and the
    // pointer then becomes null.
    const std::size_t available = first < call.vsConstantsSize ? call.vsConstantsSize - first : 0;
    call.vsConstants = available > 0 ? call.vsConstants + first : nullptr;
    call.vsConstantsSize = std::min(available, count);
  }

  // Declared outside the `if` because `call` keeps a pointer to it until the draw is done.
  Raster::Surface texture;
  if (ShaderResourceView* srv = Implementation<ShaderResourceView>(state_.ps.resources[0].get())) {
    const ViewRange& range = srv->range();
    // Reads go through readData, as copies do, while the target below is obtained through
    // writeTexture.
    texture = SurfaceOf(srv->texture(), range, srv->texture().readData(SubresourceOf(srv->texture(), range)));
    call.texture = &texture;
  }
  if (SamplerState* sampler = Implementation<SamplerState>(state_.ps.samplers[0].get())) {
    const D3D11_SAMPLER_DESC& d = sampler->desc();
    call.sampler.filter = static_cast<std::uint32_t>(d.Filter);
    call.sampler.addressU = static_cast<std::uint32_t>(d.AddressU);
    call.sampler.addressV = static_cast<std::uint32_t>(d.AddressV);
    call.sampler.addressW = static_cast<std::uint32_t>(d.AddressW);
    for (int c = 0; c < 4; ++c) call.sampler.borderColor[c] = d.BorderColor[c];
  }
  // The rasteriser asks for the target's rows once it has set the triangles
  // up: a draw that replaces every pixel spares a shared texture the copy of
  // its published image into the buffer the draw writes.
  class TargetRows final : public Raster::TargetRows {
   public:
    TargetRows(Context& context, Texture2D& texture, UINT index)
        : context_(context), texture_(texture), index_(index) {}
    // Going through writeTexture also lets the context remember the texture for publishing at the
    // next flush.
    std::uint8_t* Rows(bool whole) override { return context_.writeTexture(texture_, index_, whole); }

   private:
    Context& context_;
    Texture2D& texture_;
    UINT index_;
  };
  const ViewRange& targetRange = target->range();
  // Lives on the stack together with `call`, so it is valid for this one draw.
  TargetRows rows(*this, target->texture(), SubresourceOf(target->texture(), targetRange));
  // No data pointer yet: the rasteriser gets it from `rows`, and the surface gives only size and
  // format.
  call.target = SurfaceOf(target->texture(), targetRange, nullptr);
  call.target.arraySize = 1;  // a draw writes the view's first slice
  call.targetRows = &rows;
  // Only the first viewport is used, as with the first scissor rectangle and render target.
  if (state_.viewportCount > 0) {
    const D3D11_VIEWPORT& v = state_.viewports[0];
    call.viewport = {v.TopLeftX, v.TopLeftY, v.Width, v.Height, v.MinDepth, v.MaxDepth};
    call.hasViewport = true;
  }
  if (RasterizerState* rs = Implementation<RasterizerState>(state_.rasterizerState.get())) {
    const D3D11_RASTERIZER_DESC& d = rs->desc();
    call.rasterizer.fillMode = static_cast<std::uint32_t>(d.FillMode);
    call.rasterizer.cullMode = static_cast<std::uint32_t>(d.CullMode);
    call.rasterizer.frontCounterClockwise = d.FrontCounterClockwise != FALSE;
    call.rasterizer.depthClipEnable = d.DepthClipEnable != FALSE;
    call.rasterizer.scissorEnable = d.ScissorEnable != FALSE;
  }
  // Copied whether or not scissoring is enabled; the enable flag travels separately in the
  // rasteriser state.
  if (state_.scissorCount > 0) {
    const RECT& r = state_.scissors[0];
    call.scissor = {r.left, r.top, r.right, r.bottom};
  }
  // Only the blend settings of target 0 matter, since a draw has one target.
  if (BlendState* blend = Implementation<BlendState>(state_.blendState.get())) {
    const D3D11_RENDER_TARGET_BLEND_DESC& d = blend->desc().RenderTarget[0];
    call.blend.blendEnable = d.BlendEnable != FALSE;
    call.blend.srcBlend = static_cast<std::uint32_t>(d.SrcBlend);
    call.blend.destBlend = static_cast<std::uint32_t>(d.DestBlend);
    call.blend.blendOp = static_cast<std::uint32_t>(d.BlendOp);
    call.blend.srcBlendAlpha = static_cast<std::uint32_t>(d.SrcBlendAlpha);
    call.blend.destBlendAlpha = static_cast<std::uint32_t>(d.DestBlendAlpha);
    call.blend.blendOpAlpha = static_cast<std::uint32_t>(d.BlendOpAlpha);
    call.blend.renderTargetWriteMask = d.RenderTargetWriteMask;
  }
  for (int c = 0; c < 4; ++c) call.blendFactor[c] = state_.blendFactor[c];
  call.sampleMask = state_.sampleMask;
  call.indexCount = IndexCount;
  call.startIndex = StartIndexLocation;
  call.baseVertex = BaseVertexLocation;
  // `call` points at locals of this function and, for Draw, at a temporary index list, so the
  // rasteriser must be finished with them when it returns.
  Raster::DrawIndexed(call);
  return true;
}

// The index offset is bound with the buffer, while StartIndexLocation counts indices; they are
// passed on separately and not added here.
void Context::DrawIndexed(UINT IndexCount, UINT StartIndexLocation, INT BaseVertexLocation) {
  Buffer* indices = Implementation<Buffer>(state_.indexBuffer.get());
  if (indices == nullptr || !IsIndexFormat(state_.indexFormat)) return;
  drawIndexed(indices->data(), indices->size(), state_.indexFormat, state_.indexOffset, IndexCount, StartIndexLocation,
              BaseVertexLocation);
}

void Context::Draw(UINT VertexCount, UINT StartVertexLocation) {
  // A list of vertices is the indexed draw of 0, 1, 2, ... from the start.
  try {
    // The start is passed as the base vertex, so the list can begin at 0: three vertices from 10
    // use indices 0, 1, 2 and base 10, which gives 10, 11, 12. If there is no memory for the list,
    // the draw is lost and the caller goes on.
    std::vector<std::uint32_t> indices(VertexCount);
    std::iota(indices.begin(), indices.end(), 0u);
    drawIndexed(indices.data(), indices.size() * sizeof(std::uint32_t), DXGI_FORMAT_R32_UINT, 0, VertexCount, 0,
                static_cast<INT>(StartVertexLocation));
  } catch (...) {
  }
}

// Instances repeat the same draw: no program reads per-instance data.
void Context::DrawIndexedInstanced(UINT IndexCountPerInstance, UINT InstanceCount, UINT StartIndexLocation,
                                   INT BaseVertexLocation, UINT) {
  // Each repeat really is drawn, so a blended draw accumulates once per instance, and a count of 0
  // draws nothing.
  for (UINT i = 0; i < InstanceCount; ++i) DrawIndexed(IndexCountPerInstance, StartIndexLocation, BaseVertexLocation);
}

// Each instance goes through Draw and builds its index list anew, so the cost grows with the
// instance count.
void Context::DrawInstanced(UINT VertexCountPerInstance, UINT InstanceCount, UINT StartVertexLocation, UINT) {
  for (UINT i = 0; i < InstanceCount; ++i) Draw(VertexCountPerInstance, StartVertexLocation);
}

}  // namespace QuorD3D11
