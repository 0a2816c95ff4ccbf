/*
 * Reads the bindings of a Direct3D 11 context into one object and later writes them back to the
 * same context. capture() reads the rasterizer, input-assembler and output-merger state itself,
 * then calls captureStage() for the six shader stages, which fill stages_, indexed by Stage.
 * restore() runs the other way through restoreStage(), which ends in restoreRanges(). The raw
 * pointers own the references that the Get calls added, and releaseAll() drops them from the
 * destructor. Nothing is restored on destruction, so the order is capture, draw, restore, destroy.
 */
#include "render/d3d11/SavedPipelineState.h"

#include "render/d3d11/HResultCheck.h"

namespace Quor {
namespace {

// Takes each element by reference so that the null is written back into the array. Empty slots are
// skipped, and a second pass over the same array finds nothing to release.
template <class T, std::size_t N>
void ReleaseEach(std::array<T*, N>& pointers) noexcept {
  for (T*& pointer : pointers) {
    if (pointer) pointer->Release();
    pointer = nullptr;
  }
}

// What a context reports for a constant buffer bound whole.
constexpr UINT kWholeBufferConstants = 4096;

// The same for a single pointer, also by reference so the caller's member ends up null.
template <class T>
void ReleaseOne(T*& pointer) noexcept {
  if (pointer) pointer->Release();
  pointer = nullptr;
}

}  // namespace

// Builds the object first and fills it in place, so whatever references have been taken are
// already owned by something that releases them. A null context throws before there is anything to
// release.
std::unique_ptr<SavedPipelineState> SavedPipelineState::capture(const ComPtr<ID3D11DeviceContext>& context) {
  if (!context) ThrowHResult(E_FAIL, nullptr);
  // Plain new, because the constructor is private and std::make_unique could not reach it.
  std::unique_ptr<SavedPipelineState> state(new SavedPipelineState(context));
  // A context without the 11.1 interface leaves context1_ null. captureStage() and restoreRanges()
  // test that pointer to choose between whole buffers and ranges.
  if (FAILED(context.as(state->context1_))) state->context1_.reset();
  ID3D11DeviceContext* c = context.get();
  // Direct3D Get calls add a reference to each object they return. From here on the raw members
  // own those references until releaseAll().
  c->RSGetState(&state->rasterizerState_);
  // The bound count first: systems differ in what they report for an array
  // larger than what is bound.
  state->viewportCount_ = 0;
  c->RSGetViewports(&state->viewportCount_, nullptr);
  // Keeps the count within viewports_, since the next call treats it as the capacity of that
  // array: a count of 1 reads one element, and none bound skips the read altogether.
  if (state->viewportCount_ > kViewports) state->viewportCount_ = kViewports;
  if (state->viewportCount_ > 0) c->RSGetViewports(&state->viewportCount_, state->viewports_.data());
  c->IAGetInputLayout(&state->inputLayout_);
  // Slots with nothing bound come back as null, which ReleaseEach() skips later.
  c->IAGetVertexBuffers(0, kVertexBuffers, state->vertexBuffers_.data(), state->strides_.data(),
                        state->offsets_.data());
  c->IAGetIndexBuffer(&state->indexBuffer_, &state->indexFormat_, &state->indexOffset_);
  c->IAGetPrimitiveTopology(&state->topology_);
  c->OMGetRenderTargets(kRenderTargets, state->renderTargets_.data(), &state->depthStencil_);
  c->OMGetBlendState(&state->blendState_, state->blendFactor_, &state->sampleMask_);
  // Runs from Vertex (0) to Compute (5), as StageCount is the enumerator after the last stage.
  for (int stage = 0; stage < StageCount; ++stage) state->captureStage(static_cast<Stage>(stage));
  return state;
}

// Only drops references. The bindings on the context stay as they are, so restore() has to be
// called before this if they are to come back.
SavedPipelineState::~SavedPipelineState() { releaseAll(); }

// Fills stages_[stage] with the shader, its class instances, constant buffers, resources and
// samplers. Direct3D 11 has a separate set of methods for each stage, hence six cases of the same
// shape; a binding added to one case needs its counterpart in the others and in restoreStage().
void SavedPipelineState::captureStage(Stage stage) {
  ID3D11DeviceContext* c = context_.get();
  ID3D11DeviceContext1* c1 = context1_.get();
  StageState& s = stages_[stage];
  // These defaults mean "whole buffer" for each slot. They stand when there is no 11.1 context,
  // because the plain Get call reports no ranges; the 11.1 call is given both arrays to overwrite.
  s.firstConstants.fill(0);
  s.constantCounts.fill(kWholeBufferConstants);
  // In and out: the Get call reads this as the capacity of the instances array and replaces it
  // with a count, so it must be set before each call.
  s.instanceCount = kClassInstances;
  switch (stage) {
    case Vertex: {
      // The getter needs a pointer of the exact shader type, while StageState keeps the common
      // base ID3D11DeviceChild. restoreStage() casts back to this type.
      ID3D11VertexShader* shader = nullptr;
      c->VSGetShader(&shader, s.instances.data(), &s.instanceCount);
      s.shader = shader;
      // The 11.1 call returns buffers and ranges together, so the slots of the three arrays belong
      // together.
      if (c1) {
        c1->VSGetConstantBuffers1(0, kConstantBuffers, s.constantBuffers.data(), s.firstConstants.data(),
                                  s.constantCounts.data());
      } else {
        c->VSGetConstantBuffers(0, kConstantBuffers, s.constantBuffers.data());
      }
      c->VSGetShaderResources(0, kShaderResources, s.resources.data());
      c->VSGetSamplers(0, kSamplers, s.samplers.data());
      break;
    }
    case Hull: {
      ID3D11HullShader* shader = nullptr;
      c->HSGetShader(&shader, s.instances.data(), &s.instanceCount);
      s.shader = shader;
      if (c1) {
        c1->HSGetConstantBuffers1(0, kConstantBuffers, s.constantBuffers.data(), s.firstConstants.data(),
                                  s.constantCounts.data());
      } else {
        c->HSGetConstantBuffers(0, kConstantBuffers, s.constantBuffers.data());
      }
      c->HSGetShaderResources(0, kShaderResources, s.resources.data());
      c->HSGetSamplers(0, kSamplers, s.samplers.data());
      break;
    }
    case Domain: {
      ID3D11DomainShader* shader = nullptr;
      c->DSGetShader(&shader, s.instances.data(), &s.instanceCount);
      s.shader = shader;
      if (c1) {
        c1->DSGetConstantBuffers1(0, kConstantBuffers, s.constantBuffers.data(), s.firstConstants.data(),
                                  s.constantCounts.data());
      } else {
        c->DSGetConstantBuffers(0, kConstantBuffers, s.constantBuffers.data());
      }
      c->DSGetShaderResources(0, kShaderResources, s.resources.data());
      c->DSGetSamplers(0, kSamplers, s.samplers.data());
      break;
    }
    case Geometry: {
      ID3D11GeometryShader* shader = nullptr;
      c->GSGetShader(&shader, s.instances.data(), &s.instanceCount);
      s.shader = shader;
      if (c1) {
        c1->GSGetConstantBuffers1(0, kConstantBuffers, s.constantBuffers.data(), s.firstConstants.data(),
                                  s.constantCounts.data());
      } else {
        c->GSGetConstantBuffers(0, kConstantBuffers, s.constantBuffers.data());
      }
      c->GSGetShaderResources(0, kShaderResources, s.resources.data());
      c->GSGetSamplers(0, kSamplers, s.samplers.data());
      break;
    }
    case Pixel: {
      ID3D11PixelShader* shader = nullptr;
      c->PSGetShader(&shader, s.instances.data(), &s.instanceCount);
      s.shader = shader;
      if (c1) {
        c1->PSGetConstantBuffers1(0, kConstantBuffers, s.constantBuffers.data(), s.firstConstants.data(),
                                  s.constantCounts.data());
      } else {
        c->PSGetConstantBuffers(0, kConstantBuffers, s.constantBuffers.data());
      }
      c->PSGetShaderResources(0, kShaderResources, s.resources.data());
      c->PSGetSamplers(0, kSamplers, s.samplers.data());
      break;
    }
    case Compute: {
      ID3D11ComputeShader* shader = nullptr;
      c->CSGetShader(&shader, s.instances.data(), &s.instanceCount);
      s.shader = shader;
      if (c1) {
        c1->CSGetConstantBuffers1(0, kConstantBuffers, s.constantBuffers.data(), s.firstConstants.data(),
                                  s.constantCounts.data());
      } else {
        c->CSGetConstantBuffers(0, kConstantBuffers, s.constantBuffers.data());
      }
      c->CSGetShaderResources(0, kShaderResources, s.resources.data());
      c->CSGetSamplers(0, kSamplers, s.samplers.data());
      break;
    }
    // Not a stage, just the count; listed so that the switch names each enumerator.
    case StageCount: break;
  }
  // The count bounds the loop in releaseAll() and the array read by the Set call, so it must not
  // exceed the 256 elements of instances.
  if (s.instanceCount > kClassInstances) s.instanceCount = kClassInstances;
}

// Writes all the slots that captureStage() read, nulls included: a slot that was empty at capture
// is emptied again, which removes whatever was bound there since. The downcasts hold because
// captureStage() stored that exact shader type under the same stage.
void SavedPipelineState::restoreStage(Stage stage) noexcept {
  ID3D11DeviceContext* c = context_.get();
  StageState& s = stages_[stage];
  switch (stage) {
    case Vertex:
      c->VSSetShader(static_cast<ID3D11VertexShader*>(s.shader), s.instances.data(), s.instanceCount);
      c->VSSetConstantBuffers(0, kConstantBuffers, s.constantBuffers.data());
      c->VSSetShaderResources(0, kShaderResources, s.resources.data());
      c->VSSetSamplers(0, kSamplers, s.samplers.data());
      break;
    // A null shader is set like any other and switches the stage off, as it was at capture.
    case Hull:
      c->HSSetShader(static_cast<ID3D11HullShader*>(s.shader), s.instances.data(), s.instanceCount);
      c->HSSetConstantBuffers(0, kConstantBuffers, s.constantBuffers.data());
      c->HSSetShaderResources(0, kShaderResources, s.resources.data());
      c->HSSetSamplers(0, kSamplers, s.samplers.data());
      break;
    case Domain:
      c->DSSetShader(static_cast<ID3D11DomainShader*>(s.shader), s.instances.data(), s.instanceCount);
      c->DSSetConstantBuffers(0, kConstantBuffers, s.constantBuffers.data());
      c->DSSetShaderResources(0, kShaderResources, s.resources.data());
      c->DSSetSamplers(0, kSamplers, s.samplers.data());
      break;
    case Geometry:
      c->GSSetShader(static_cast<ID3D11GeometryShader*>(s.shader), s.instances.data(), s.instanceCount);
      c->GSSetConstantBuffers(0, kConstantBuffers, s.constantBuffers.data());
      c->GSSetShaderResources(0, kShaderResources, s.resources.data());
      c->GSSetSamplers(0, kSamplers, s.samplers.data());
      break;
    case Pixel:
      c->PSSetShader(static_cast<ID3D11PixelShader*>(s.shader), s.instances.data(), s.instanceCount);
      c->PSSetConstantBuffers(0, kConstantBuffers, s.constantBuffers.data());
      c->PSSetShaderResources(0, kShaderResources, s.resources.data());
      c->PSSetSamplers(0, kSamplers, s.samplers.data());
      break;
    case Compute:
      c->CSSetShader(static_cast<ID3D11ComputeShader*>(s.shader), s.instances.data(), s.instanceCount);
      c->CSSetConstantBuffers(0, kConstantBuffers, s.constantBuffers.data());
      c->CSSetShaderResources(0, kShaderResources, s.resources.data());
      c->CSSetSamplers(0, kSamplers, s.samplers.data());
      break;
    case StageCount: break;
  }
  // Has to follow the plain constant-buffer calls above, which bind whole buffers and would
  // overwrite a range set earlier.
  restoreRanges(stage);
}

// After the whole buffers: the slots the host had bound as a range get that
// range back (a context without ranges never reports one).
void SavedPipelineState::restoreRanges(Stage stage) noexcept {
  ID3D11DeviceContext1* c1 = context1_.get();
  if (c1 == nullptr) return;
  StageState& s = stages_[stage];
  // Goes slot by slot so that whole buffers are left alone. A slot saved as first 16, count 16 is
  // bound again from byte 256 for 256 bytes, since a constant takes 16 bytes; one saved as (0,
  // 4096) is skipped.
  for (UINT slot = 0; slot < kConstantBuffers; ++slot) {
    // An empty slot was already cleared by the plain call in restoreStage().
    if (s.constantBuffers[slot] == nullptr) continue;
    if (s.firstConstants[slot] == 0 && s.constantCounts[slot] == kWholeBufferConstants) continue;
    ID3D11Buffer* const* buffer = &s.constantBuffers[slot];
    const UINT* first = &s.firstConstants[slot];
    const UINT* count = &s.constantCounts[slot];
    switch (stage) {
      case Vertex: c1->VSSetConstantBuffers1(slot, 1, buffer, first, count); break;
      case Hull: c1->HSSetConstantBuffers1(slot, 1, buffer, first, count); break;
      case Domain: c1->DSSetConstantBuffers1(slot, 1, buffer, first, count); break;
      case Geometry: c1->GSSetConstantBuffers1(slot, 1, buffer, first, count); break;
      case Pixel: c1->PSSetConstantBuffers1(slot, 1, buffer, first, count); break;
      case Compute: c1->CSSetConstantBuffers1(slot, 1, buffer, first, count); break;
      case StageCount: break;
    }
  }
}

// Changes none of the saved members, so it can be called again with the same result. Null state
// objects are passed on as they are, which selects Direct3D's default state.
void SavedPipelineState::restore() noexcept {
  ID3D11DeviceContext* c = context_.get();
  c->RSSetState(rasterizerState_);
  // Viewports beyond the count are disabled by this call, so a count of 0 brings back a context
  // with none.
  c->RSSetViewports(viewportCount_, viewports_.data());
  c->IASetInputLayout(inputLayout_);
  c->IASetVertexBuffers(0, 1, &vertexBuffers_[0], &strides_[0], &offsets_[0]);
  c->IASetIndexBuffer(indexBuffer_, indexFormat_, indexOffset_);
  c->IASetPrimitiveTopology(topology_);
  // The stages' resources first: the pass's view of the host's eye texture
  // leaves slot 0 before that texture becomes the render target again, which
  // would otherwise unbind it there (Direct3D 11's hazard rule, a debug-layer
  // warning every frame).
  for (int stage = 0; stage < StageCount; ++stage) restoreStage(static_cast<Stage>(stage));
  // Passes all eight slots, so targets that were empty at capture are unbound again.
  c->OMSetRenderTargets(kRenderTargets, renderTargets_.data(), depthStencil_);
  c->OMSetBlendState(blendState_, blendFactor_, sampleMask_);
}

// Pointers are nulled as they are released, so a repeated call does nothing. The context itself is
// held by ComPtr members and is released after this.
void SavedPipelineState::releaseAll() noexcept {
  ReleaseOne(rasterizerState_);
  ReleaseOne(inputLayout_);
  ReleaseEach(vertexBuffers_);
  ReleaseOne(indexBuffer_);
  ReleaseEach(renderTargets_);
  ReleaseOne(depthStencil_);
  ReleaseOne(blendState_);
  for (StageState& s : stages_) {
    ReleaseOne(s.shader);
    // Goes as far as the captured count; the elements after it hold no reference.
    for (UINT i = 0; i < s.instanceCount; ++i) ReleaseOne(s.instances[i]);
    ReleaseEach(s.constantBuffers);
    ReleaseEach(s.resources);
    ReleaseEach(s.samplers);
  }
}

}  // namespace Quor
