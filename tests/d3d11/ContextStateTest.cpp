// The pipeline state the module saves and restores: every piece set is got
// back, getters add a reference as Direct3D's do, bound objects stay alive,
// and ClearState lets go of everything.
#include <QuorShaderPrograms.h>

#include "D3D11TestSupport.h"

namespace {

using namespace QuorD3D11Test;
using QuorShaderPrograms::Descriptor;
using QuorShaderPrograms::Program;
using QuorShaderPrograms::Stage;

// Binds Direct3D 11 objects to an immediate context, reads them back through the matching getters
// and compares pointers, values and reference counts. SetUp gives each test a fresh device and a
// set of small objects to bind, so no binding carries over from one test to the next. The first
// two tests run the same checks on six shader stages through tables of member pointers; the other
// two call the context directly. A getter that fills a raw pointer leaves a reference the test
// must release, while one that fills a ComPtr has it released by the destructor.
class ContextState : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDevice(d);
    // 144 bytes is nine constants of 16 bytes; Direct3D 11 wants the size of a constant buffer to
    // be a multiple of 16.
    const D3D11_BUFFER_DESC cb{144, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
    ASSERT_EQ(d.device->CreateBuffer(&cb, nullptr, buffer.put()), S_OK);
    // Both bind flags are needed, because a shader resource view and a render target view are made
    // from this one texture below.
    const D3D11_TEXTURE2D_DESC desc =
        TextureDesc(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET);
    ASSERT_EQ(d.device->CreateTexture2D(&desc, nullptr, texture.put()), S_OK);
    ASSERT_EQ(d.device->CreateShaderResourceView(texture.get(), nullptr, srv.put()), S_OK);
    ASSERT_EQ(d.device->CreateRenderTargetView(texture.get(), nullptr, rtv.put()), S_OK);
    D3D11_SAMPLER_DESC s{};
    s.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
    s.AddressU = s.AddressV = s.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    ASSERT_EQ(d.device->CreateSamplerState(&s, sampler.put()), S_OK);
    // The vertex blob is used twice: to create the shader, and again for the input layout, which
    // Direct3D matches against the shader's input signature.
    const auto vsBlob = Descriptor(Program::PureTexture, Stage::Vertex);
    const auto psBlob = Descriptor(Program::PureTexture, Stage::Pixel);
    ASSERT_EQ(d.device->CreateVertexShader(vsBlob.data(), vsBlob.size(), nullptr, vs.put()), S_OK);
    ASSERT_EQ(d.device->CreatePixelShader(psBlob.data(), psBlob.size(), nullptr, ps.put()), S_OK);
    // The position takes 12 bytes, so the appended TEXCOORD starts at offset 12 and a vertex is 20
    // bytes long.
    const D3D11_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0}};
    ASSERT_EQ(d.device->CreateInputLayout(elements, 2, vsBlob.data(), vsBlob.size(), layout.put()), S_OK);
    D3D11_BLEND_DESC b{};
    // Blending stays off in the zeroed description, but a write mask left at zero would let no
    // channel through.
    b.RenderTarget[0].RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
    ASSERT_EQ(d.device->CreateBlendState(&b, blend.put()), S_OK);
  }

  // Declared first and so destroyed last: the objects below give up their references before the
  // context and the device do.
  DeviceAndContext d;
  ComPtr<ID3D11Buffer> buffer;
  ComPtr<ID3D11Texture2D> texture;
  ComPtr<ID3D11ShaderResourceView> srv;
  ComPtr<ID3D11RenderTargetView> rtv;
  ComPtr<ID3D11SamplerState> sampler;
  ComPtr<ID3D11VertexShader> vs;
  ComPtr<ID3D11PixelShader> ps;
  ComPtr<ID3D11InputLayout> layout;
  ComPtr<ID3D11BlendState> blend;
};

// The six stages' resource slots, through one table of member pointers.
struct StageSlots {
  const char* name;
  // The setters and getters are virtual methods of the context, so a call through these pointers
  // reaches the implementation under test. An ID3D11DeviceContext1 pointer works too, as that
  // interface derives from this one.
  void (STDMETHODCALLTYPE ID3D11DeviceContext::*setCb)(UINT, UINT, ID3D11Buffer* const*);
  void (STDMETHODCALLTYPE ID3D11DeviceContext::*getCb)(UINT, UINT, ID3D11Buffer**);
  void (STDMETHODCALLTYPE ID3D11DeviceContext::*setSrv)(UINT, UINT, ID3D11ShaderResourceView* const*);
  void (STDMETHODCALLTYPE ID3D11DeviceContext::*getSrv)(UINT, UINT, ID3D11ShaderResourceView**);
  void (STDMETHODCALLTYPE ID3D11DeviceContext::*setSampler)(UINT, UINT, ID3D11SamplerState* const*);
  void (STDMETHODCALLTYPE ID3D11DeviceContext::*getSampler)(UINT, UINT, ID3D11SamplerState**);
};

// The order VS, HS, DS, GS, PS, CS matters: the range test below uses the same index for this
// table and its own, so a new or moved row must change in both.
const StageSlots kStages[] = {
    {"VS", &ID3D11DeviceContext::VSSetConstantBuffers, &ID3D11DeviceContext::VSGetConstantBuffers,
     &ID3D11DeviceContext::VSSetShaderResources, &ID3D11DeviceContext::VSGetShaderResources,
     &ID3D11DeviceContext::VSSetSamplers, &ID3D11DeviceContext::VSGetSamplers},
    {"HS", &ID3D11DeviceContext::HSSetConstantBuffers, &ID3D11DeviceContext::HSGetConstantBuffers,
     &ID3D11DeviceContext::HSSetShaderResources, &ID3D11DeviceContext::HSGetShaderResources,
     &ID3D11DeviceContext::HSSetSamplers, &ID3D11DeviceContext::HSGetSamplers},
    {"DS", &ID3D11DeviceContext::DSSetConstantBuffers, &ID3D11DeviceContext::DSGetConstantBuffers,
     &ID3D11DeviceContext::DSSetShaderResources, &ID3D11DeviceContext::DSGetShaderResources,
     &ID3D11DeviceContext::DSSetSamplers, &ID3D11DeviceContext::DSGetSamplers},
    {"GS", &ID3D11DeviceContext::GSSetConstantBuffers, &ID3D11DeviceContext::GSGetConstantBuffers,
     &ID3D11DeviceContext::GSSetShaderResources, &ID3D11DeviceContext::GSGetShaderResources,
     &ID3D11DeviceContext::GSSetSamplers, &ID3D11DeviceContext::GSGetSamplers},
    {"PS", &ID3D11DeviceContext::PSSetConstantBuffers, &ID3D11DeviceContext::PSGetConstantBuffers,
     &ID3D11DeviceContext::PSSetShaderResources, &ID3D11DeviceContext::PSGetShaderResources,
     &ID3D11DeviceContext::PSSetSamplers, &ID3D11DeviceContext::PSGetSamplers},
    {"CS", &ID3D11DeviceContext::CSSetConstantBuffers, &ID3D11DeviceContext::CSGetConstantBuffers,
     &ID3D11DeviceContext::CSSetShaderResources, &ID3D11DeviceContext::CSGetShaderResources,
     &ID3D11DeviceContext::CSSetSamplers, &ID3D11DeviceContext::CSGetSamplers},
};

// The same three objects go to each stage in turn and stay bound there, so their counts grow from
// stage to stage. The checks therefore compare with counts taken inside the loop, not with fixed
// numbers.
TEST_F(ContextState, EveryStageKeepsItsSlotsAndGettersAddAReference) {
  ID3D11DeviceContext* c = d.context.get();
  for (const StageSlots& stage : kStages) {
    SCOPED_TRACE(stage.name);
    ID3D11Buffer* cb = buffer.get();
    ID3D11ShaderResourceView* view = srv.get();
    ID3D11SamplerState* samp = sampler.get();
    // The last slot of each kind, where an off-by-one shows.
    (c->*stage.setCb)(13, 1, &cb);
    (c->*stage.setSrv)(127, 1, &view);
    (c->*stage.setSampler)(15, 1, &samp);
    // Taken after the binds, so the context's own references are already included and the getters
    // alone account for what is added later.
    const ULONG cbRefs = RefCount(cb), srvRefs = RefCount(view), samplerRefs = RefCount(samp);
    // Covers the whole range of 14 slots in one call, so the buffer must come back at index 13 and
    // nowhere else.
    ID3D11Buffer* cbs[14] = {};
    (c->*stage.getCb)(0, 14, cbs);
    EXPECT_EQ(cbs[13], cb);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(cbs[i], nullptr);
    // The read starts one slot before the bound one: slot 126 lands at index 0 and must be null,
    // slot 127 at index 1.
    ID3D11ShaderResourceView* views[2] = {};
    (c->*stage.getSrv)(126, 2, views);
    EXPECT_EQ(views[0], nullptr);
    EXPECT_EQ(views[1], view);
    ID3D11SamplerState* samplers[1] = {};
    (c->*stage.getSampler)(15, 1, samplers);
    EXPECT_EQ(samplers[0], samp);
    // Exactly one more each: one slot per kind held an object, and null slots add nothing.
    EXPECT_EQ(RefCount(cb), cbRefs + 1);
    EXPECT_EQ(RefCount(view), srvRefs + 1);
    EXPECT_EQ(RefCount(samp), samplerRefs + 1);
    // Gives back the three references the getters added.
    cbs[13]->Release();
    views[1]->Release();
    samplers[0]->Release();
    // Out of range: nothing changes.
    (c->*stage.setCb)(14, 1, &cb);
    (c->*stage.setSrv)(120, 9, nullptr);
    (c->*stage.getSrv)(127, 1, views);
    // Slots 120 to 128 run one past the last slot, 127. Had that call been cut down to the valid
    // part instead of dropped, slot 127 would have been cleared. The array entry was null before
    // this read, so the view can only come from the getter.
    EXPECT_EQ(views[0], view);
    views[0]->Release();
  }
}

// Direct3D 11.1 binds ranges of constant buffers (whole multiples of 16
// constants, at most 4096) and gives them back; an 11.0 bind is the whole
// buffer, reported as 0 and 4096; a malformed range changes nothing.
TEST_F(ContextState, ConstantBufferRangesRoundTripOnEveryStage) {
  using Set1 = void (STDMETHODCALLTYPE ID3D11DeviceContext1::*)(UINT, UINT, ID3D11Buffer* const*, const UINT*,
                                                                const UINT*);
  using Get1 = void (STDMETHODCALLTYPE ID3D11DeviceContext1::*)(UINT, UINT, ID3D11Buffer**, UINT*, UINT*);
  // Rows follow the stage order of kStages, which supplies the trace name and the 11.0 setter for
  // the same index.
  const struct {
    Set1 set;
    Get1 get;
  } ranges[] = {
      {&ID3D11DeviceContext1::VSSetConstantBuffers1, &ID3D11DeviceContext1::VSGetConstantBuffers1},
      {&ID3D11DeviceContext1::HSSetConstantBuffers1, &ID3D11DeviceContext1::HSGetConstantBuffers1},
      {&ID3D11DeviceContext1::DSSetConstantBuffers1, &ID3D11DeviceContext1::DSGetConstantBuffers1},
      {&ID3D11DeviceContext1::GSSetConstantBuffers1, &ID3D11DeviceContext1::GSGetConstantBuffers1},
      {&ID3D11DeviceContext1::PSSetConstantBuffers1, &ID3D11DeviceContext1::PSGetConstantBuffers1},
      {&ID3D11DeviceContext1::CSSetConstantBuffers1, &ID3D11DeviceContext1::CSGetConstantBuffers1},
  };
  // Another interface of the same context, so binds made through the 11.0 and the 11.1 setters act
  // on the same slots.
  ComPtr<ID3D11DeviceContext1> c1;
  ASSERT_EQ(d.context->QueryInterface(IID_PPV_ARGS(c1.put())), S_OK);
  // 1024 bytes hold 64 constants, enough for the range of 32 starting at constant 16, which ends
  // at constant 48.
  const D3D11_BUFFER_DESC big{64 * 16, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
  ComPtr<ID3D11Buffer> cb;
  ASSERT_EQ(d.device->CreateBuffer(&big, nullptr, cb.put()), S_OK);
  ID3D11Buffer* const one[1] = {cb.get()};
  for (std::size_t stage = 0; stage < std::size(ranges); ++stage) {
    SCOPED_TRACE(kStages[stage].name);
    const auto& r = ranges[stage];
    // Reads one slot back as a tuple of same buffer, first constant and count. Both numbers start
    // at 77, which no check expects, so a getter that leaves them unwritten fails. The ComPtr
    // drops the getter's reference on return.
    auto bound = [&](UINT slot) {
      ComPtr<ID3D11Buffer> got;
      UINT first = 77, count = 77;
      (c1.get()->*r.get)(slot, 1, got.put(), &first, &count);
      return std::make_tuple(got.get() == cb.get(), first, count);
    };
    const UINT first[1] = {16}, count[1] = {32};
    (c1.get()->*r.set)(3, 1, one, first, count);
    EXPECT_EQ(bound(3), std::make_tuple(true, 16u, 32u));
    // Each value breaks one rule only: 8 is no multiple of 16 though 8 + 32 still fits the buffer,
    // and 4112 is a multiple of 16 but above 4096.
    const UINT unaligned[1] = {8}, tooMany[1] = {4112};
    (c1.get()->*r.set)(3, 1, one, unaligned, count);
    (c1.get()->*r.set)(3, 1, one, first, tooMany);
    (c1.get()->*r.set)(3, 1, one, first, nullptr);
    // The third call gives a first constant without a count, which is malformed as well. The range
    // from the first bind must survive all three.
    EXPECT_EQ(bound(3), std::make_tuple(true, 16u, 32u)) << "malformed ranges change nothing";
    (c1.get()->*kStages[stage].setCb)(3, 1, one);
    // The old range of 16 and 32 must not linger. The count reads 4096 although the buffer holds
    // just 64 constants.
    EXPECT_EQ(bound(3), std::make_tuple(true, 0u, 4096u)) << "an 11.0 bind is the whole buffer";
    (c1.get()->*r.set)(3, 1, one, first, count);
    (c1.get()->*r.set)(3, 1, one, nullptr, nullptr);
    // The range was set again just before, so 0 and 4096 must come from the call with null arrays
    // and not from the 11.0 bind.
    EXPECT_EQ(bound(3), std::make_tuple(true, 0u, 4096u)) << "no ranges is the whole buffer";
    // Empties slot 3 again, so the stage keeps no reference to cb.
    ID3D11Buffer* const none[1] = {nullptr};
    (c1.get()->*kStages[stage].setCb)(3, 1, none);
  }
}

// Sets all the state first and reads it afterwards, so a setter that disturbs an earlier piece
// shows up as well.
TEST_F(ContextState, TheRestOfTheSavedStateRoundTrips) {
  ID3D11DeviceContext* c = d.context.get();
  // Both ways to pass no class instances are used: a null array for the vertex shader, and an
  // array with a count of zero for the pixel shader.
  ID3D11ClassInstance* noInstances[1] = {nullptr};
  c->VSSetShader(vs.get(), nullptr, 0);
  c->PSSetShader(ps.get(), noInstances, 0);
  c->IASetInputLayout(layout.get());
  ID3D11Buffer* vbs[2] = {buffer.get(), buffer.get()};
  // The two slots share a buffer but differ in stride and offset, so values stored under the wrong
  // slot are noticed. Slots 30 and 31 are the last of 32.
  const UINT strides[2] = {40, 12}, offsets[2] = {0, 8};
  c->IASetVertexBuffers(30, 2, vbs, strides, offsets);
  c->IASetIndexBuffer(buffer.get(), DXGI_FORMAT_R32_UINT, 4);
  c->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  ID3D11RenderTargetView* targets[1] = {rtv.get()};
  c->OMSetRenderTargets(1, targets, nullptr);
  // Four different factors, and a mask that is not the default of all ones, so neither can pass
  // for a default.
  const float factor[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  c->OMSetBlendState(blend.get(), factor, 0x0F);
  const D3D11_VIEWPORT viewports[2] = {{0, 0, 8, 8, 0, 1}, {1, 2, 3, 4, 0, 0}};
  c->RSSetViewports(2, viewports);

  ComPtr<ID3D11VertexShader> gotVs;
  ID3D11ClassInstance* instances[256];
  // In and out: the room in the array on the way in, the number of instances bound on the way out,
  // here 0.
  UINT instanceCount = 256;
  c->VSGetShader(gotVs.put(), instances, &instanceCount);
  EXPECT_EQ(gotVs.get(), vs.get());
  EXPECT_EQ(instanceCount, 0u);
  ComPtr<ID3D11PixelShader> gotPs;
  c->PSGetShader(gotPs.put(), nullptr, nullptr);
  EXPECT_EQ(gotPs.get(), ps.get());
  ComPtr<ID3D11InputLayout> gotLayout;
  c->IAGetInputLayout(gotLayout.put());
  EXPECT_EQ(gotLayout.get(), layout.get());
  ID3D11Buffer* gotVbs[32] = {};
  UINT gotStrides[32] = {}, gotOffsets[32] = {};
  c->IAGetVertexBuffers(0, 32, gotVbs, gotStrides, gotOffsets);
  EXPECT_EQ(gotVbs[30], buffer.get());
  EXPECT_EQ(gotVbs[31], buffer.get());
  EXPECT_EQ(gotVbs[0], nullptr);
  EXPECT_EQ(gotStrides[31], 12u);
  EXPECT_EQ(gotOffsets[31], 8u);
  // The same buffer sat in two slots and the getter added a reference for each, so two releases
  // are due.
  gotVbs[30]->Release();
  gotVbs[31]->Release();
  ComPtr<ID3D11Buffer> gotIb;
  DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
  UINT offset = 0;
  c->IAGetIndexBuffer(gotIb.put(), &format, &offset);
  EXPECT_EQ(gotIb.get(), buffer.get());
  EXPECT_EQ(format, DXGI_FORMAT_R32_UINT);
  EXPECT_EQ(offset, 4u);
  D3D11_PRIMITIVE_TOPOLOGY topology{};
  c->IAGetPrimitiveTopology(&topology);
  EXPECT_EQ(topology, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  ID3D11RenderTargetView* gotTargets[8] = {};
  ComPtr<ID3D11DepthStencilView> gotDepth;
  c->OMGetRenderTargets(8, gotTargets, gotDepth.put());
  EXPECT_EQ(gotTargets[0], rtv.get());
  for (int i = 1; i < 8; ++i) EXPECT_EQ(gotTargets[i], nullptr);
  EXPECT_FALSE(gotDepth);
  gotTargets[0]->Release();
  ComPtr<ID3D11BlendState> gotBlend;
  float gotFactor[4] = {};
  UINT mask = 0;
  c->OMGetBlendState(gotBlend.put(), gotFactor, &mask);
  EXPECT_EQ(gotBlend.get(), blend.get());
  EXPECT_EQ(gotFactor[1], 0.5f);
  EXPECT_EQ(mask, 0x0Fu);
  UINT count = 0;
  // With a null array the call only reports how many viewports are bound; the next call passes 16
  // as the room in the array.
  c->RSGetViewports(&count, nullptr);
  EXPECT_EQ(count, 2u);
  D3D11_VIEWPORT gotViewports[16];
  count = 16;
  c->RSGetViewports(&count, gotViewports);
  EXPECT_EQ(gotViewports[1].TopLeftY, 2.0f);
  EXPECT_EQ(gotViewports[1].Height, 4.0f);
  // The array was not initialised, so this zero shows that the getter clears the entries beyond
  // the two bound viewports.
  EXPECT_EQ(gotViewports[2].Width, 0.0f);
}

// Follows the view's count: 2 with the test's and the context's references, 1 after the test lets
// go, 2 with the getter's, 1 after ClearState, 0 after the last release.
TEST_F(ContextState, BindingsKeepObjectsAliveUntilClearState) {
  ID3D11DeviceContext* c = d.context.get();
  ID3D11ShaderResourceView* view = srv.get();
  c->PSSetShaderResources(0, 1, &view);
  // Zero factor and zero mask differ from the defaults of 1 and all ones, so the checks after
  // ClearState cannot pass on leftover values.
  const float factor[4] = {0, 0, 0, 0};
  c->OMSetBlendState(blend.get(), factor, 0);
  const ULONG bound = RefCount(view);
  // detach empties srv first, so its destructor does not release the view a second time. From here
  // the context alone keeps the view alive.
  srv.detach()->Release();  // the test's own reference goes
  ID3D11ShaderResourceView* got = nullptr;
  c->PSGetShaderResources(0, 1, &got);
  ASSERT_EQ(got, view);
  D3D11_SHADER_RESOURCE_VIEW_DESC desc;
  got->GetDesc(&desc);  // still a live object
  EXPECT_EQ(desc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
  // Equal to the earlier count because the getter's reference has taken the place of the one
  // released.
  EXPECT_EQ(RefCount(got), bound);
  const ULONG blendBound = RefCount(blend.get());

  c->ClearState();
  EXPECT_EQ(RefCount(got), bound - 1) << "the context's reference is gone";
  EXPECT_EQ(got->Release(), 0u);
  EXPECT_EQ(RefCount(blend.get()), blendBound - 1);
  ComPtr<ID3D11BlendState> noBlend;
  float gotFactor[4] = {};
  UINT mask = 0;
  c->OMGetBlendState(noBlend.put(), gotFactor, &mask);
  EXPECT_FALSE(noBlend);
  EXPECT_EQ(gotFactor[0], 1.0f) << "the default blend factor";
  EXPECT_EQ(mask, 0xFFFFFFFFu);
  // Starts away from zero, so the getter has to write the 0.
  UINT count = 5;
  c->RSGetViewports(&count, nullptr);
  EXPECT_EQ(count, 0u);
}

}  // namespace
