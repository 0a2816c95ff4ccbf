// The pipeline state of the immediate context: setters keep a reference to
// what they bind, getters hand out a new reference to what is bound, as
// Direct3D does. Calls with slots out of range change nothing. What the debug
// layer would report and drop is dropped (bound as null): another device's
// objects, and shader-resource views of a bound render target's texture,
// which making a texture a render target also unbinds from every stage.
#include <algorithm>
#include <cstring>
#include <memory>

#include "Context.h"
#include "Device.h"
#include "Views.h"

namespace QuorD3D11 {
namespace {

// `accept` tells whether an item may be bound; a refused one binds null.
template <typename T, std::size_t N, typename Accept>
void SetSlots(std::array<ComRef<T>, N>& slots, UINT start, UINT count, T* const* items, Accept&& accept) {
  // Testing start first keeps N - start from wrapping, and comparing count with what is left
  // avoids the sum start + count, which can wrap: start 1 with count 0xFFFFFFFF adds up to 0 in
  // UINT and would look valid. A start equal to N passes only with count 0, which does nothing.
  if (start > N || count > N - start) return;
  for (UINT i = 0; i < count; ++i) {
    // A null array unbinds the whole range, just as an array of nulls would.
    T* item = items ? items[i] : nullptr;
    // The null test comes before accept, so predicates passed here are not asked about null items.
    // A refused item still replaces what the slot held; the old binding does not survive.
    slots[start + i] = ComRef<T>(item != nullptr && accept(item) ? item : nullptr);
  }
}

// Treats both ranges as half-open, so neighbours that merely touch do not overlap. Mips 0 to 2
// (first 0, count 3) against mip 2 (first 2, count 1) gives 0 < 3 and 2 < 3, true; against mip 3
// the second test is 3 < 3, false.
bool Overlap(UINT first1, UINT count1, UINT first2, UINT count2) {
  return first1 < first2 + count2 && first2 < first1 + count1;
}

// Whether a shader-resource view and a render-target view see a common
// subresource.
bool SameSubresources(ID3D11ShaderResourceView* resource, ID3D11RenderTargetView* target) {
  const ShaderResourceView* srv = Implementation<ShaderResourceView>(resource);
  const RenderTargetView* rtv = Implementation<RenderTargetView>(target);
  // The textures are compared by address, so two views conflict only when they were made on the
  // same texture object. If either view has no implementation here, the answer is no conflict.
  if (srv == nullptr || rtv == nullptr || &srv->texture() != &rtv->texture()) return false;
  const ViewRange& a = srv->range();
  const ViewRange& b = rtv->range();
  // Both the mip range and the slice range must meet. A shader can therefore read mip 0 of a
  // texture while mip 1 is the render target, as mip-chain rendering does.
  return Overlap(a.firstMip, a.mipCount, b.firstMip, b.mipCount) &&
         Overlap(a.firstSlice, a.sliceCount, b.firstSlice, b.sliceCount);
}

// Fills out entry by entry and never refuses the call: entries beyond the last slot become null,
// so the caller finds no uninitialised pointers. The caller owns a reference for each non-null
// entry and has to release it.
template <typename T, std::size_t N>
void GetSlots(const std::array<ComRef<T>, N>& slots, UINT start, UINT count, T** out) {
  if (out == nullptr) return;
  for (UINT i = 0; i < count; ++i) {
    // The test start < N must come first, because N - start would wrap for a larger start. With 14
    // slots, start 12 and count 4, the first two entries come from slots 12 and 13 and the other
    // two are null.
    out[i] = start < N && i < N - start ? slots[start + i].share() : nullptr;
  }
}

// Binds constant buffers with their ranges (null ranges: whole buffers). A
// range Direct3D 11.1 refuses (not whole multiples of 16 constants, more than
// 4096, only one of the two arrays) drops the call.
template <typename Shader, typename Accept>
void SetConstantBuffers(StageState<Shader>& stage, UINT start, UINT count, ID3D11Buffer* const* buffers,
                        const UINT* first, const UINT* counts, Accept&& accept) {
  constexpr std::size_t N = D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT;
  // SetSlots makes the same range check but returns silently, so it is repeated here: without it
  // the loop at the end would write past firstConstants and constantCounts.
  if (start > N || count > N - start || (first == nullptr) != (counts == nullptr)) return;
  // All ranges are checked before anything is stored, so one bad entry leaves every slot, offset
  // and count as it was. An offset of 16 with a count of 32 passes; an offset of 8 refuses the
  // whole call.
  if (first != nullptr) {
    for (UINT i = 0; i < count; ++i) {
      if (first[i] % 16 != 0 || counts[i] % 16 != 0 || counts[i] > kWholeBufferConstants) return;
    }
  }
  SetSlots(stage.constantBuffers, start, count, buffers, accept);
  // Offsets and counts are rewritten along with the buffers, even for a slot that ended up null. A
  // plain SetConstantBuffers call thus clears a range left by an earlier SetConstantBuffers1.
  for (UINT i = 0; i < count; ++i) {
    stage.firstConstants[start + i] = first ? first[i] : 0;
    stage.constantCounts[start + i] = first ? counts[i] : kWholeBufferConstants;
  }
}

// Serves the getters that also report ranges; each of the three output arrays may be null on its
// own. A buffer bound without a range reads back as offset 0 and count kWholeBufferConstants,
// while a slot past the end reads back as null, 0 and 0.
template <typename Shader>
void GetConstantBuffers(const StageState<Shader>& stage, UINT start, UINT count, ID3D11Buffer** buffers, UINT* first,
                        UINT* counts) {
  constexpr std::size_t N = D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT;
  GetSlots(stage.constantBuffers, start, count, buffers);
  for (UINT i = 0; i < count; ++i) {
    const bool inRange = start < N && i < N - start;
    if (first) first[i] = inRange ? stage.firstConstants[start + i] : 0;
    if (counts) counts[i] = inRange ? stage.constantCounts[start + i] : 0;
  }
}

template <typename Shader>
void SetShader(StageState<Shader>& stage, Shader* shader, ID3D11ClassInstance* const* instances, UINT count,
               bool accept) {
  // An impossible instance list is treated as empty, but the shader itself is still bound.
  if (count > kMaxClassInstances || (count > 0 && instances == nullptr)) count = 0;
  stage.shader = ComRef<Shader>(accept ? shader : nullptr);
  // Runs over every instance slot, not just the first count, so that instances of the previous
  // shader are released and none stays referenced behind a smaller count.
  for (UINT i = 0; i < kMaxClassInstances; ++i) {
    stage.classInstances[i] = ComRef<ID3D11ClassInstance>(i < count ? instances[i] : nullptr);
  }
  stage.classInstanceCount = count;
}

// *count is the room in `instances` on the way in and the number written on
// the way out; without an array it receives the number bound.
template <typename Shader>
void GetShader(const StageState<Shader>& stage, Shader** shader, ID3D11ClassInstance** instances, UINT* count) {
  // The shader and its instances are asked for independently: a null shader pointer skips only
  // this step, and a null count ends the call below before instances is touched.
  if (shader) *shader = stage.shader.share();
  if (count == nullptr) return;
  if (instances == nullptr) {
    *count = stage.classInstanceCount;
    return;
  }
  // Never writes more than the caller's room or more than is bound. With 2 instances bound, room
  // for 4 yields 2 and sets *count to 2; room for 1 yields 1 and sets *count to 1.
  const UINT n = std::min(*count, stage.classInstanceCount);
  for (UINT i = 0; i < n; ++i) instances[i] = stage.classInstances[i].share();
  *count = n;
}

}  // namespace

// Checks the view against the render targets bound at this moment, skipping empty slots. The
// depth-stencil view is not considered.
bool Context::isBoundTarget(ID3D11ShaderResourceView* view) const {
  for (const auto& target : state_.renderTargets) {
    if (target && SameSubresources(view, target.get())) return true;
  }
  return false;
}

// Enforces the rule from the render-target side, after the targets have changed;
// SetShaderResources applies its own test when a view is bound. Only shader-resource slots are
// cleared, not unordered access views or buffers.
void Context::unbindTargetsFromStages() {
  // A generic lambda, because each stage's StageState is a different type, depending on its shader
  // interface.
  auto unbind = [this](auto& stage) {
    for (auto& slot : stage.resources) {
      if (slot && isBoundTarget(slot.get())) {
        slot.reset();
        // Counts slots rather than views: one view bound to both the vertex and the pixel stage
        // adds 2.
        ++dropped_;
      }
    }
  };
  unbind(state_.vs);
  unbind(state_.hs);
  unbind(state_.ds);
  unbind(state_.gs);
  unbind(state_.ps);
  unbind(state_.cs);
}

// Generates the ten binding methods of one shader stage, which differ only in the name prefix, the
// member of state_ and the shader interface. The unprefixed calls in the bodies reach the
// templates above, since the methods themselves all carry a prefix. Every line but the last must
// end in a backslash, and a // comment inside would swallow the lines that follow it.
#define QUOR_STAGE_METHODS(Prefix, member, ShaderType)                                                          \
  void Context::Prefix##SetConstantBuffers(UINT StartSlot, UINT NumBuffers, ID3D11Buffer* const* ppConstantBuffers) { \
    SetConstantBuffers(state_.member, StartSlot, NumBuffers, ppConstantBuffers, nullptr, nullptr, own());       \
  }                                                                                                             \
  void Context::Prefix##SetConstantBuffers1(UINT StartSlot, UINT NumBuffers, ID3D11Buffer* const* ppConstantBuffers, \
                                            const UINT* pFirstConstant, const UINT* pNumConstants) {            \
    SetConstantBuffers(state_.member, StartSlot, NumBuffers, ppConstantBuffers, pFirstConstant, pNumConstants,  \
                       own());                                                                                  \
  }                                                                                                             \
  void Context::Prefix##GetConstantBuffers1(UINT StartSlot, UINT NumBuffers, ID3D11Buffer** ppConstantBuffers,  \
                                            UINT* pFirstConstant, UINT* pNumConstants) {                        \
    GetConstantBuffers(state_.member, StartSlot, NumBuffers, ppConstantBuffers, pFirstConstant, pNumConstants); \
  }                                                                                                             \
  void Context::Prefix##SetShaderResources(UINT StartSlot, UINT NumViews,                                       \
                                           ID3D11ShaderResourceView* const* ppShaderResourceViews) {            \
    SetSlots(state_.member.resources, StartSlot, NumViews, ppShaderResourceViews,                               \
             [this](ID3D11ShaderResourceView* view) { return ownChild(view) && !readsBoundTarget(view); });     \
  }                                                                                                             \
  void Context::Prefix##SetSamplers(UINT StartSlot, UINT NumSamplers, ID3D11SamplerState* const* ppSamplers) {  \
    SetSlots(state_.member.samplers, StartSlot, NumSamplers, ppSamplers, own());                                \
  }                                                                                                             \
  void Context::Prefix##SetShader(ShaderType* pShader, ID3D11ClassInstance* const* ppClassInstances,            \
                                  UINT NumClassInstances) {                                                     \
    SetShader(state_.member, pShader, ppClassInstances, NumClassInstances, ownChild(pShader));                  \
  }                                                                                                             \
  void Context::Prefix##GetConstantBuffers(UINT StartSlot, UINT NumBuffers, ID3D11Buffer** ppConstantBuffers) { \
    GetSlots(state_.member.constantBuffers, StartSlot, NumBuffers, ppConstantBuffers);                          \
  }                                                                                                             \
  void Context::Prefix##GetShaderResources(UINT StartSlot, UINT NumViews,                                       \
                                           ID3D11ShaderResourceView** ppShaderResourceViews) {                  \
    GetSlots(state_.member.resources, StartSlot, NumViews, ppShaderResourceViews);                              \
  }                                                                                                             \
  void Context::Prefix##GetSamplers(UINT StartSlot, UINT NumSamplers, ID3D11SamplerState** ppSamplers) {        \
    GetSlots(state_.member.samplers, StartSlot, NumSamplers, ppSamplers);                                       \
  }                                                                                                             \
  void Context::Prefix##GetShader(ShaderType** ppShader, ID3D11ClassInstance** ppClassInstances,                \
                                  UINT* pNumClassInstances) {                                                   \
    GetShader(state_.member, ppShader, ppClassInstances, pNumClassInstances);                                   \
  }

// The first argument is pasted into the method names and the second picks the stage state, so this
// line defines Context::VSSetShader and its siblings on state_.vs. Swapping a member here would
// silently make two stages share bindings.
QUOR_STAGE_METHODS(VS, vs, ID3D11VertexShader)
QUOR_STAGE_METHODS(HS, hs, ID3D11HullShader)
QUOR_STAGE_METHODS(DS, ds, ID3D11DomainShader)
QUOR_STAGE_METHODS(GS, gs, ID3D11GeometryShader)
QUOR_STAGE_METHODS(PS, ps, ID3D11PixelShader)
QUOR_STAGE_METHODS(CS, cs, ID3D11ComputeShader)
#undef QUOR_STAGE_METHODS

void Context::CSSetUnorderedAccessViews(UINT StartSlot, UINT NumUAVs,
                                        ID3D11UnorderedAccessView* const* ppUnorderedAccessViews, const UINT*) {
  // Only the bindings are recorded; the initial counter values in the last parameter are not read.
  SetSlots(state_.csUavs, StartSlot, NumUAVs, ppUnorderedAccessViews, own());
}

void Context::CSGetUnorderedAccessViews(UINT StartSlot, UINT NumUAVs,
                                        ID3D11UnorderedAccessView** ppUnorderedAccessViews) {
  GetSlots(state_.csUavs, StartSlot, NumUAVs, ppUnorderedAccessViews);
}

// Input assembler

void Context::IASetInputLayout(ID3D11InputLayout* pInputLayout) {
  // A layout from another device clears the binding instead of leaving the previous layout in
  // place. The other single-object setters below follow the same pattern.
  state_.inputLayout = ComRef<ID3D11InputLayout>(ownChild(pInputLayout) ? pInputLayout : nullptr);
}

void Context::IAGetInputLayout(ID3D11InputLayout** ppInputLayout) {
  if (ppInputLayout) *ppInputLayout = state_.inputLayout.share();
}

void Context::IASetVertexBuffers(UINT StartSlot, UINT NumBuffers, ID3D11Buffer* const* ppVertexBuffers,
                                 const UINT* pStrides, const UINT* pOffsets) {
  constexpr UINT N = D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT;
  // Checked before the loop so that a bad range changes no slot. With 32 slots, start 30 and count
  // 4, 4 exceeds the remaining 2 and the call is dropped.
  if (StartSlot > N || NumBuffers > N - StartSlot) return;
  for (UINT i = 0; i < NumBuffers; ++i) {
    ID3D11Buffer* buffer = ppVertexBuffers ? ppVertexBuffers[i] : nullptr;
    state_.vertexBuffers[StartSlot + i] = ComRef<ID3D11Buffer>(ownChild(buffer) ? buffer : nullptr);
    // Stride and offset are stored even when the buffer is null or was refused, and a missing
    // array counts as zeros. The three arrays of state_ therefore always change together for a
    // slot.
    state_.strides[StartSlot + i] = pStrides ? pStrides[i] : 0;
    state_.offsets[StartSlot + i] = pOffsets ? pOffsets[i] : 0;
  }
}

void Context::IAGetVertexBuffers(UINT StartSlot, UINT NumBuffers, ID3D11Buffer** ppVertexBuffers, UINT* pStrides,
                                 UINT* pOffsets) {
  constexpr UINT N = D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT;
  for (UINT i = 0; i < NumBuffers; ++i) {
    // Computed once per entry so that buffer, stride and offset agree: start 31 with count 2
    // reports slot 31, then null, 0 and 0. Each output array is optional.
    const bool inRange = StartSlot < N && i < N - StartSlot;
    if (ppVertexBuffers) ppVertexBuffers[i] = inRange ? state_.vertexBuffers[StartSlot + i].share() : nullptr;
    if (pStrides) pStrides[i] = inRange ? state_.strides[StartSlot + i] : 0;
    if (pOffsets) pOffsets[i] = inRange ? state_.offsets[StartSlot + i] : 0;
  }
}

void Context::IASetIndexBuffer(ID3D11Buffer* pIndexBuffer, DXGI_FORMAT Format, UINT Offset) {
  state_.indexBuffer = ComRef<ID3D11Buffer>(ownChild(pIndexBuffer) ? pIndexBuffer : nullptr);
  // Format and offset are kept whatever became of the buffer, and IAGetIndexBuffer returns them
  // unchanged.
  state_.indexFormat = Format;
  state_.indexOffset = Offset;
}

void Context::IAGetIndexBuffer(ID3D11Buffer** pIndexBuffer, DXGI_FORMAT* Format, UINT* Offset) {
  if (pIndexBuffer) *pIndexBuffer = state_.indexBuffer.share();
  if (Format) *Format = state_.indexFormat;
  if (Offset) *Offset = state_.indexOffset;
}

// Held as the plain value that Raw yields rather than as the enumeration, which is why the getter
// copies bytes.
void Context::IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY Topology) { state_.topology = Raw(Topology); }

void Context::IAGetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY* pTopology) {
  // Copies the stored bytes into the caller's enumeration without a conversion. This relies on
  // state_.topology having the same size as D3D11_PRIMITIVE_TOPOLOGY, so its type must not be
  // widened.
  if (pTopology) std::memcpy(pTopology, &state_.topology, sizeof state_.topology);
}

// Rasterizer

void Context::RSSetState(ID3D11RasterizerState* pRasterizerState) {
  state_.rasterizerState = ComRef<ID3D11RasterizerState>(ownChild(pRasterizerState) ? pRasterizerState : nullptr);
}

void Context::RSGetState(ID3D11RasterizerState** ppRasterizerState) {
  if (ppRasterizerState) *ppRasterizerState = state_.rasterizerState.share();
}

void Context::RSSetViewports(UINT NumViewports, const D3D11_VIEWPORT* pViewports) {
  // Must precede the copy, which would otherwise overrun the fixed array. A count of 0 is valid
  // even with a null array and leaves no viewport bound.
  if (NumViewports > state_.viewports.size() || (NumViewports > 0 && pViewports == nullptr)) return;
  std::copy(pViewports, pViewports + NumViewports, state_.viewports.begin());
  // The count decides what is bound; entries past it keep older values. After binding 3 viewports
  // and then 1, entries 1 and 2 still hold old data, so readers must stop at viewportCount.
  state_.viewportCount = NumViewports;
}

// Without an array, *count receives the number bound; with one, *count
// entries are written (those past the bound ones zeroed).
void Context::RSGetViewports(UINT* pNumViewports, D3D11_VIEWPORT* pViewports) {
  if (pNumViewports == nullptr) return;
  if (pViewports == nullptr) {
    *pNumViewports = state_.viewportCount;
    return;
  }
  // The caller's count stays as it was, unlike in GetShader: room for 4 with 2 bound gives 2
  // viewports, 2 zeroed ones, and still says 4. Testing i against viewportCount first also keeps a
  // count larger than the array from reading past its end.
  for (UINT i = 0; i < *pNumViewports; ++i) pViewports[i] = i < state_.viewportCount ? state_.viewports[i] : D3D11_VIEWPORT{};
}

void Context::RSSetScissorRects(UINT NumRects, const D3D11_RECT* pRects) {
  // Same contract as for viewports, with a count of its own: the number of scissor rectangles need
  // not match the number of viewports.
  if (NumRects > state_.scissors.size() || (NumRects > 0 && pRects == nullptr)) return;
  std::copy(pRects, pRects + NumRects, state_.scissors.begin());
  state_.scissorCount = NumRects;
}

void Context::RSGetScissorRects(UINT* pNumRects, D3D11_RECT* pRects) {
  if (pNumRects == nullptr) return;
  if (pRects == nullptr) {
    *pNumRects = state_.scissorCount;
    return;
  }
  // Rectangles past the bound ones come back empty, all four edges 0, and *pNumRects is left
  // alone.
  for (UINT i = 0; i < *pNumRects; ++i) pRects[i] = i < state_.scissorCount ? state_.scissors[i] : D3D11_RECT{};
}

// Output merger

void Context::OMSetRenderTargets(UINT NumViews, ID3D11RenderTargetView* const* ppRenderTargetViews,
                                 ID3D11DepthStencilView* pDepthStencilView) {
  // Too many views drop the whole call, so the depth-stencil view stays bound as well.
  if (NumViews > state_.renderTargets.size()) return;
  // Walks all target slots, not just the first NumViews: binding 1 view after 4 must empty slots 1
  // to 3. NumViews 0 unbinds every target.
  for (UINT i = 0; i < state_.renderTargets.size(); ++i) {
    ID3D11RenderTargetView* view = i < NumViews && ppRenderTargetViews ? ppRenderTargetViews[i] : nullptr;
    state_.renderTargets[i] = ComRef<ID3D11RenderTargetView>(ownChild(view) ? view : nullptr);
  }
  state_.depthStencilView = ComRef<ID3D11DepthStencilView>(ownChild(pDepthStencilView) ? pDepthStencilView : nullptr);
  // Has to come last, because isBoundTarget reads state_.renderTargets: run earlier, it would
  // compare the stages with the outgoing targets and miss conflicts with the new ones.
  unbindTargetsFromStages();
}

void Context::OMSetRenderTargetsAndUnorderedAccessViews(UINT NumRTVs, ID3D11RenderTargetView* const* ppRenderTargetViews,
                                                        ID3D11DepthStencilView* pDepthStencilView, UINT UAVStartSlot,
                                                        UINT NumUAVs,
                                                        ID3D11UnorderedAccessView* const* ppUnorderedAccessViews,
                                                        const UINT*) {
  // The keep value is a marker, not a count; it leaves both the targets and the depth-stencil view
  // untouched, and then no shader resource needs unbinding.
  if (NumRTVs != D3D11_KEEP_RENDER_TARGETS_AND_DEPTH_STENCIL) {
    OMSetRenderTargets(NumRTVs, ppRenderTargetViews, pDepthStencilView);
  }
  // The matching marker for the unordered access views. They live in omUavs, apart from the
  // compute stage's csUavs, so neither setter affects the other's bindings.
  if (NumUAVs != D3D11_KEEP_UNORDERED_ACCESS_VIEWS) {
    SetSlots(state_.omUavs, UAVStartSlot, NumUAVs, ppUnorderedAccessViews, own());
  }
}

void Context::OMGetRenderTargets(UINT NumViews, ID3D11RenderTargetView** ppRenderTargetViews,
                                 ID3D11DepthStencilView** ppDepthStencilView) {
  // Entries beyond the number of target slots are set to null, and a null array skips this part
  // while the depth-stencil view is still reported.
  GetSlots(state_.renderTargets, 0, NumViews, ppRenderTargetViews);
  if (ppDepthStencilView) *ppDepthStencilView = state_.depthStencilView.share();
}

void Context::OMGetRenderTargetsAndUnorderedAccessViews(UINT NumRTVs, ID3D11RenderTargetView** ppRenderTargetViews,
                                                        ID3D11DepthStencilView** ppDepthStencilView, UINT UAVStartSlot,
                                                        UINT NumUAVs, ID3D11UnorderedAccessView** ppUnorderedAccessViews) {
  // The render-target part is shared with the plain getter, so both report the same targets and
  // hand out references in the same way.
  OMGetRenderTargets(NumRTVs, ppRenderTargetViews, ppDepthStencilView);
  GetSlots(state_.omUavs, UAVStartSlot, NumUAVs, ppUnorderedAccessViews);
}

void Context::OMSetBlendState(ID3D11BlendState* pBlendState, const FLOAT BlendFactor[4], UINT SampleMask) {
  state_.blendState = ComRef<ID3D11BlendState>(ownChild(pBlendState) ? pBlendState : nullptr);
  // A null factor selects the Direct3D default of 1 in all four channels, rather than keeping the
  // previous factor.
  if (BlendFactor) {
    std::copy(BlendFactor, BlendFactor + 4, state_.blendFactor.begin());
  } else {
    state_.blendFactor = {1.0f, 1.0f, 1.0f, 1.0f};
  }
  state_.sampleMask = SampleMask;
}

void Context::OMGetBlendState(ID3D11BlendState** ppBlendState, FLOAT BlendFactor[4], UINT* pSampleMask) {
  if (ppBlendState) *ppBlendState = state_.blendState.share();
  // An array parameter is really a pointer, so the null test is meaningful; the caller must
  // provide room for four floats.
  if (BlendFactor) std::copy(state_.blendFactor.begin(), state_.blendFactor.end(), BlendFactor);
  if (pSampleMask) *pSampleMask = state_.sampleMask;
}

void Context::OMSetDepthStencilState(ID3D11DepthStencilState* pDepthStencilState, UINT StencilRef) {
  state_.depthStencilState =
      ComRef<ID3D11DepthStencilState>(ownChild(pDepthStencilState) ? pDepthStencilState : nullptr);
  // The reference value is kept independently of the state object, so it also takes effect as a
  // binding when the state is null.
  state_.stencilRef = StencilRef;
}

void Context::OMGetDepthStencilState(ID3D11DepthStencilState** ppDepthStencilState, UINT* pStencilRef) {
  if (ppDepthStencilState) *ppDepthStencilState = state_.depthStencilState.share();
  if (pStencilRef) *pStencilRef = state_.stencilRef;
}

// Stream output and predication

void Context::SOSetTargets(UINT NumBuffers, ID3D11Buffer* const* ppSOTargets, const UINT* pOffsets) {
  // As with render targets, a valid call replaces the complete set: binding 1 buffer empties the
  // remaining slots and zeroes their offsets, and NumBuffers 0 clears everything.
  if (NumBuffers > state_.soTargets.size()) return;
  for (UINT i = 0; i < state_.soTargets.size(); ++i) {
    ID3D11Buffer* buffer = i < NumBuffers && ppSOTargets ? ppSOTargets[i] : nullptr;
    state_.soTargets[i] = ComRef<ID3D11Buffer>(ownChild(buffer) ? buffer : nullptr);
    // An offset is recorded for a listed slot even if its buffer was refused; without an offsets
    // array each slot starts at 0.
    state_.soOffsets[i] = i < NumBuffers && pOffsets ? pOffsets[i] : 0;
  }
}

void Context::SOGetTargets(UINT NumBuffers, ID3D11Buffer** ppSOTargets) {
  // Reports only the buffers, as the interface has no parameter for the offsets.
  GetSlots(state_.soTargets, 0, NumBuffers, ppSOTargets);
}

void Context::SetPredication(ID3D11Predicate* pPredicate, BOOL PredicateValue) {
  state_.predicate = ComRef<ID3D11Predicate>(ownChild(pPredicate) ? pPredicate : nullptr);
  // Stored next to the predicate even when that is null, so GetPredication returns the last value
  // given.
  state_.predicateValue = PredicateValue;
}

void Context::GetPredication(ID3D11Predicate** ppPredicate, BOOL* pPredicateValue) {
  if (ppPredicate) *ppPredicate = state_.predicate.share();
  if (pPredicateValue) *pPredicateValue = state_.predicateValue;
}

// Returns every binding and value to what a default-constructed PipelineState holds, which makes
// that type's initialisers the defaults of the context.
void Context::ClearState() { dropState(); }

void Context::dropState() {
  // Swap the state out first: releasing a binding may run arbitrary
  // destructors, which must find the context already cleared.
  PipelineState old;
  // From here state_ holds the defaults, and the old references go when old leaves scope at the
  // closing brace. Assigning a fresh state directly would release bindings one by one while state_
  // was only partly replaced.
  std::swap(old, state_);
}

}  // namespace QuorD3D11
