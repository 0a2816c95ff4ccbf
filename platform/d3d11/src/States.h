// Blend, rasterizer and sampler states: immutable descriptions, checked when
// created as Direct3D checks them.
#pragma once

#include "DeviceChild.h"

namespace QuorD3D11 {

// One implementation serves all three kinds of state; `Number` gives each its own kIid, by which
// QueryInterface can answer for the concrete class. The description is copied in by the
// constructor and has no setter, so it stays fixed for the object's life.
template <typename Face, typename Desc, std::uint32_t Number>
class StateObject final : public DeviceChild<Face> {
 public:
  static constexpr GUID kIid = PrivateIid(Number);

  // Stores `desc` unchecked: run the matching Valid...Desc function first.
  StateObject(Device& device, const Desc& desc) : DeviceChild<Face>(device), desc_(desc) {}
  const Desc& desc() const { return desc_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    if (ppvObject == nullptr) return E_POINTER;
    if (AnswerImplementation(riid, this, ppvObject) || AnswerAs<Face>(riid, this, ppvObject) ||
        AnswerAs<ID3D11DeviceChild>(riid, this, ppvObject) || AnswerAs<IUnknown>(riid, this, ppvObject)) {
      return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
  }
  void STDMETHODCALLTYPE GetDesc(Desc* pDesc) override {
    if (pDesc) *pDesc = desc_;
  }

 private:
  Desc desc_;
};

using BlendState = StateObject<ID3D11BlendState, D3D11_BLEND_DESC, 6>;
using RasterizerState = StateObject<ID3D11RasterizerState, D3D11_RASTERIZER_DESC, 7>;
using SamplerState = StateObject<ID3D11SamplerState, D3D11_SAMPLER_DESC, 8>;

// This and the next two return a plain bool, leaving the choice of error code to the caller.
bool ValidBlendDesc(const D3D11_BLEND_DESC& desc);
bool ValidRasterizerDesc(const D3D11_RASTERIZER_DESC& desc);
bool ValidSamplerDesc(const D3D11_SAMPLER_DESC& desc);

}  // namespace QuorD3D11
