// The Direct3D backend's care for the host's state, its fences, texture
// uploads and its failure texts.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include <d3d11_4.h>

#include <tuple>

#include "render/core/BackendFactory.h"
#include "render/core/ICamera.h"
#include "render/core/IEntity.h"
#include "render/core/IFence.h"
#include "render/core/IRenderPass.h"
#include "render/core/IRenderTexture.h"
#include "render/core/ITexture.h"
#include "render/core/TextureRef.h"
#include "render/d3d11/ShaderBlobs.h"
#include "render/d3d11/Texture_D3D.h"
#include "tests/render/D3D11TestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Portable.h"
#include "tests/support/ScopedEnv.h"

namespace {

using QuorTest::D3DBackendTest;
using QuorTest::ErrorText;
using QuorTest::Pixels;
using QuorTest::QuadShape;
using QuorTest::Rgba;
using Quor::ComPtr;

// Distinctive host state in every slot the backend touches, and in some it
// does not, so a restore that forgets a binding or sets a wrong one shows.
struct HostState {
  // The objects are made straight on the host's device, apart from the backend, and are held by
  // the members below. No creation result is looked at here, so a test that depends on an object
  // has to check the member itself before it calls apply().
  explicit HostState(ID3D11Device* device) {
    D3D11_BUFFER_DESC buffer{};
    buffer.ByteWidth = 64;
    buffer.Usage = D3D11_USAGE_DEFAULT;
    buffer.BindFlags = D3D11_BIND_VERTEX_BUFFER | D3D11_BIND_INDEX_BUFFER;
    device->CreateBuffer(&buffer, nullptr, vertexBuffer.put());
    device->CreateBuffer(&buffer, nullptr, indexBuffer.put());
    // Direct3D 11 does not let a constant buffer share its bind flags with another use, so the
    // flag replaces the vertex and index flags instead of joining them. The size of 64 bytes can
    // stay, since a constant buffer's size must be a multiple of 16.
    buffer.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    device->CreateBuffer(&buffer, nullptr, constants.put());

    // The backend's own Text bytecode saves compiling a shader for the test. The shader objects
    // made from it here are the host's, so comparing pointers later still tells them from shaders
    // the backend has made for itself.
    const Quor::ShaderBlobPair text = Quor::ShaderBlobsFor(Quor::Shader::Text);
    device->CreateVertexShader(text.vertex.data, text.vertex.size, nullptr, vertexShader.put());
    device->CreatePixelShader(text.pixel.data, text.pixel.size, nullptr, pixelShader.put());
    // The vertex shader's inputs, all in slot 1, so the layout is not one the backend makes.
    const D3D11_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 1, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 1, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 1, DXGI_FORMAT_R32G32_FLOAT, 1, 20, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 2, DXGI_FORMAT_R32G32_FLOAT, 1, 28, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 3, DXGI_FORMAT_R32_FLOAT, 1, 36, D3D11_INPUT_PER_VERTEX_DATA, 0}};
    // Direct3D checks the elements against the input signature in the vertex shader's bytecode, so
    // the list has to follow the Text shader if its inputs change. The offsets are packed: 12
    // bytes of position, three pairs of 8 bytes at 12, 20 and 28, then one float at 36, 40 bytes
    // in all.
    device->CreateInputLayout(elements, 5, text.vertex.data, text.vertex.size, layout.put());

    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = desc.Height = 4;
    desc.MipLevels = desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
    // Two textures: one bound as a render target may not be bound for reading too.
    device->CreateTexture2D(&desc, nullptr, texture.put());
    device->CreateTexture2D(&desc, nullptr, drawnTexture.put());
    device->CreateShaderResourceView(texture.get(), nullptr, view.put());
    // The view for reading is on one texture and the render target view on the other, so apply()
    // can bind both at once and neither binding pushes the other out.
    device->CreateRenderTargetView(drawnTexture.get(), nullptr, renderTarget.put());

    D3D11_SAMPLER_DESC sampler{};
    sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
    sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    sampler.MaxLOD = 1.0f;
    device->CreateSamplerState(&sampler, samplerState.put());
    // Direct3D 11 returns the same object for two equal state descriptions. If the backend asked
    // for this very description, a pointer comparison could not tell its state from the host's, so
    // the description is kept unusual: colours are added, destination alpha is dropped, and red
    // alone is written.
    D3D11_BLEND_DESC blend{};
    blend.RenderTarget[0].BlendEnable = TRUE;
    blend.RenderTarget[0].SrcBlend = D3D11_BLEND_ONE;
    blend.RenderTarget[0].DestBlend = D3D11_BLEND_ONE;
    blend.RenderTarget[0].BlendOp = D3D11_BLEND_OP_ADD;
    blend.RenderTarget[0].SrcBlendAlpha = D3D11_BLEND_ONE;
    blend.RenderTarget[0].DestBlendAlpha = D3D11_BLEND_ZERO;
    blend.RenderTarget[0].BlendOpAlpha = D3D11_BLEND_OP_ADD;
    blend.RenderTarget[0].RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_RED;
    device->CreateBlendState(&blend, blendState.put());
    D3D11_RASTERIZER_DESC raster{};
    raster.FillMode = D3D11_FILL_SOLID;
    raster.CullMode = D3D11_CULL_NONE;
    raster.DepthClipEnable = TRUE;
    device->CreateRasterizerState(&raster, rasterizer.put());
  }

  // Binds the whole set, to be read back by expectApplied(), which repeats these slots and
  // numbers: a change here needs the same change there. Nothing is drawn with this state, so it
  // need not be drawable: the layout reads from vertex buffer slot 1 while the buffer sits in slot
  // 0.
  void apply(ID3D11DeviceContext* c) const {
    // Two viewports, so that a restore which puts back just the first one fails on the count. The
    // fields run x, y, width, height, then the depth range, so the first is 3 by 4 at (1, 2) with
    // depths from 0.25 to 0.75.
    const D3D11_VIEWPORT viewports[2] = {{1, 2, 3, 4, 0.25f, 0.75f}, {5, 6, 7, 8, 0, 1}};
    c->RSSetViewports(2, viewports);
    c->RSSetState(rasterizer.get());
    c->IASetInputLayout(layout.get());
    ID3D11Buffer* vb[1] = {vertexBuffer.get()};
    const UINT stride = 12, offset = 4;
    c->IASetVertexBuffers(0, 1, vb, &stride, &offset);
    // The offset is in bytes and must be a multiple of the index size, so 2 is the smallest
    // non-zero offset for 16-bit indices. A restore that forgets the offset would give 0.
    c->IASetIndexBuffer(indexBuffer.get(), DXGI_FORMAT_R16_UINT, 2);
    c->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_POINTLIST);
    ID3D11RenderTargetView* rtv[1] = {renderTarget.get()};
    c->OMSetRenderTargets(1, rtv, nullptr);
    // Both the factor and the sample mask differ from Direct3D's defaults, a factor of all ones
    // and a mask of 0xFFFFFFFF, so a reset to the defaults is not taken for a restore.
    c->OMSetBlendState(blendState.get(), kBlendFactor, 0x0F0F0F0Fu);
    c->VSSetShader(vertexShader.get(), nullptr, 0);
    c->PSSetShader(pixelShader.get(), nullptr, 0);
    ID3D11Buffer* cb[1] = {constants.get()};
    c->VSSetConstantBuffers(0, 1, cb);
    // Slots above 0 are used here and for the vertex stage's view and sampler below, so a restore
    // that handles just the first slot of a stage is caught.
    c->PSSetConstantBuffers(3, 1, cb);
    ID3D11ShaderResourceView* srv[1] = {view.get()};
    c->PSSetShaderResources(0, 1, srv);
    c->VSSetShaderResources(5, 1, srv);
    ID3D11SamplerState* samplers[1] = {samplerState.get()};
    c->PSSetSamplers(0, 1, samplers);
    c->VSSetSamplers(2, 1, samplers);
  }

  // Every binding as the context reports it, compared with what apply() set.
  void expectApplied(ID3D11DeviceContext* c) const {
    const auto viewports = QuorTest::BoundViewports(c);
    // The assertion guards the indexing that follows. It leaves this function alone and not the
    // calling test, which records the failure and runs on with the remaining checks here skipped.
    ASSERT_EQ(viewports.size(), 2u);
    EXPECT_EQ(viewports[0].TopLeftX, 1.0f);
    EXPECT_EQ(viewports[0].MinDepth, 0.25f);
    EXPECT_EQ(viewports[1].Height, 8.0f);

    ComPtr<ID3D11RasterizerState> raster;
    c->RSGetState(raster.put());
    EXPECT_EQ(raster.get(), rasterizer.get());
    ComPtr<ID3D11InputLayout> gotLayout;
    c->IAGetInputLayout(gotLayout.put());
    EXPECT_EQ(gotLayout.get(), layout.get());
    // The getter adds a reference to the buffer it returns, and this plain pointer does not give
    // it back by itself, hence the Release below. The test that counts references calls this
    // function just before its final count, so a reference kept here would show up there as the
    // backend's.
    ID3D11Buffer* vb = nullptr;
    UINT stride = 0, offset = 0;
    c->IAGetVertexBuffers(0, 1, &vb, &stride, &offset);
    EXPECT_EQ(vb, vertexBuffer.get());
    EXPECT_EQ(stride, 12u);
    EXPECT_EQ(offset, 4u);
    if (vb) vb->Release();
    ComPtr<ID3D11Buffer> ib;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    UINT ibOffset = 0;
    c->IAGetIndexBuffer(ib.put(), &format, &ibOffset);
    EXPECT_EQ(ib.get(), indexBuffer.get());
    EXPECT_EQ(format, DXGI_FORMAT_R16_UINT);
    EXPECT_EQ(ibOffset, 2u);
    D3D11_PRIMITIVE_TOPOLOGY topology{};
    c->IAGetPrimitiveTopology(&topology);
    EXPECT_EQ(topology, D3D11_PRIMITIVE_TOPOLOGY_POINTLIST);

    // Eight is the number of render target slots in Direct3D 11. Each view that comes back carries
    // a new reference, so the loop releases whatever is set, including views in slots that apply()
    // left empty.
    ID3D11RenderTargetView* rtv[8] = {};
    ComPtr<ID3D11DepthStencilView> dsv;
    c->OMGetRenderTargets(8, rtv, dsv.put());
    EXPECT_EQ(rtv[0], renderTarget.get());
    for (auto* v : rtv) {
      if (v) v->Release();
    }
    // apply() binds no depth view, so one found here would have been left behind after the host's
    // state was saved.
    EXPECT_FALSE(dsv);
    ComPtr<ID3D11BlendState> blend;
    FLOAT factor[4] = {};
    UINT mask = 0;
    c->OMGetBlendState(blend.put(), factor, &mask);
    EXPECT_EQ(blend.get(), blendState.get());
    EXPECT_EQ(factor[1], kBlendFactor[1]);
    EXPECT_EQ(mask, 0x0F0F0F0Fu);

    ComPtr<ID3D11VertexShader> vs;
    c->VSGetShader(vs.put(), nullptr, nullptr);
    EXPECT_EQ(vs.get(), vertexShader.get());
    ComPtr<ID3D11PixelShader> ps;
    c->PSGetShader(ps.put(), nullptr, nullptr);
    EXPECT_EQ(ps.get(), pixelShader.get());
    ComPtr<ID3D11Buffer> vsCb, psCb;
    c->VSGetConstantBuffers(0, 1, vsCb.put());
    c->PSGetConstantBuffers(3, 1, psCb.put());
    EXPECT_EQ(vsCb.get(), constants.get());
    EXPECT_EQ(psCb.get(), constants.get());
    ComPtr<ID3D11ShaderResourceView> psView, vsView;
    c->PSGetShaderResources(0, 1, psView.put());
    c->VSGetShaderResources(5, 1, vsView.put());
    EXPECT_EQ(psView.get(), view.get());
    EXPECT_EQ(vsView.get(), view.get());
    ComPtr<ID3D11SamplerState> psSampler, vsSampler;
    c->PSGetSamplers(0, 1, psSampler.put());
    c->VSGetSamplers(2, 1, vsSampler.put());
    EXPECT_EQ(psSampler.get(), samplerState.get());
    EXPECT_EQ(vsSampler.get(), samplerState.get());
  }

  // Four different values, so that a factor filled with one number, or with its channels in
  // another order, does not match in the green channel that expectApplied() compares.
  static constexpr FLOAT kBlendFactor[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  // Each member keeps its own reference for as long as the HostState lives. The pointer
  // comparisons rely on that: an object that was freed could have its address taken by a new one.
  ComPtr<ID3D11Buffer> vertexBuffer, indexBuffer, constants;
  ComPtr<ID3D11VertexShader> vertexShader;
  ComPtr<ID3D11PixelShader> pixelShader;
  ComPtr<ID3D11InputLayout> layout;
  ComPtr<ID3D11Texture2D> texture, drawnTexture;
  ComPtr<ID3D11ShaderResourceView> view;
  ComPtr<ID3D11RenderTargetView> renderTarget;
  ComPtr<ID3D11SamplerState> samplerState;
  ComPtr<ID3D11BlendState> blendState;
  ComPtr<ID3D11RasterizerState> rasterizer;
};

// The host's state is set before the backend is made, so a binding disturbed by making the backend
// is caught as well: CacheState would save the disturbed value and RestoreState would faithfully
// bring it back.
TEST_F(D3DBackendTest, RestoreStateGivesBackEveryBindingTheHostHadSet) {
  HostState state(host->device.get());
  // A failed creation would weaken the test without a sound: apply() would bind null, and
  // expectApplied() would then compare null with null and pass.
  ASSERT_TRUE(state.vertexShader && state.pixelShader && state.layout);
  ASSERT_TRUE(state.view && state.renderTarget && state.samplerState && state.blendState && state.rasterizer);
  state.apply(host->context.get());

  auto backend = backendOnHost();
  backend->CacheState();
  auto target = backend->createRenderTexture(4, 4, Quor::SharedTextureAccess::None);
  auto entity = backend->createEntity();
  entity->setBlendMode(1);
  Quor_DX11Texture descriptor;
  descriptor.texture = hostTexture.get();
  entity->setTexture(backend->createTextureFromPointer(descriptor));
  entity->setMesh(QuorTest::MakeQuad(*backend, QuadShape{}));
  target->createRenderPass(backend->createCamera(glm::mat4(1.0f), {}), entity)->drawAndWait(true);
  backend->RestoreState();
  state.expectApplied(host->context.get());

  // A saved state serves for one restore, so the second call is refused. The refused CacheState
  // must also leave the earlier saved state in place, otherwise the last RestoreState would throw
  // and fail the test.
  EXPECT_EQ(ErrorText([&] { backend->RestoreState(); }), "RestoreState called with no cache");
  backend->CacheState();
  EXPECT_EQ(ErrorText([&] { backend->CacheState(); }), "CacheState called with existing cache");
  backend->RestoreState();
}

TEST_F(D3DBackendTest, ABackendDestroyedWithASavedStateRestoresIt) {
  HostState state(host->device.get());
  state.apply(host->context.get());
  auto backend = backendOnHost();
  backend->CacheState();
  auto target = backend->createRenderTexture(4, 4, Quor::SharedTextureAccess::None);
  auto entity = backend->createEntity();
  entity->setShader(Quor::Shader::PureColor);
  entity->setMesh(QuorTest::MakeQuad(*backend, QuadShape{}));
  target->createRenderPass(backend->createCamera(glm::mat4(1.0f), {}), entity)->drawAndWait(false);
  // The objects made from the backend go first, so that the backend's own end is the last step
  // before the check. No RestoreState is called: the saved state has to come back through the
  // destruction alone.
  entity.reset();
  target.reset();
  backend.reset();
  state.expectApplied(host->context.get());
}

TEST_F(D3DBackendTest, The11_4FenceIsDeferrableAndCompletes) {
  if (!host->has11_4()) GTEST_SKIP() << "this system has no ID3D11Device5/ID3D11DeviceContext4";
  auto backend = backendOnHost();
  auto fence = backend->createFence();
  ASSERT_TRUE(fence);
  EXPECT_TRUE(fence->deferrable());
  // Its signal completes only once the context is flushed: a fence that
  // signalled without a flush would wait for ever, here as on Windows.
  auto waited = std::async(std::launch::async, [&fence] { fence->wait(); });
  // The wait runs on another thread and is given ten seconds, so a fence that is never signalled
  // becomes a failure of this test and does not stop the whole run.
  if (waited.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // The destructor of a future from std::async blocks until its task ends, so failing with the
    // future still in scope would hang here after all. Moving it into a detached thread leaves the
    // blocking to that thread.
    std::thread([w = std::move(waited)]() mutable { w.wait(); }).detach();
    (void)fence.release();  // the stuck wait still uses it
    FAIL() << "the fence's wait did not end";
  }
}

TEST_F(D3DBackendTest, WithoutThe11_4InterfacesTheEventQueryFenceServesAfterOneDebugLine) {
  const QuorTest::ScopedEnv hidden("QUOR_D3D11_NO_11_4", "1");  // the stand-in's switch; Wine 8 lacks them anyway
  // The fixture's device already exists by now, so the variable needs a new device made after it
  // to have an effect. Being declared before the backend, this device holder is also destroyed
  // after it.
  QuorTest::D3D11TestDevice plain;
  ASSERT_TRUE(plain.ok()) << plain.error();
  ASSERT_FALSE(plain.has11_4());
  // The fixture's texture is replaced before backendOnHost() runs, because the backend has to come
  // up on this device and not on the fixture's.
  hostTexture = plain.texture(2, 2, Pixels(4, 0));
  auto backend = backendOnHost();
  // Two fences, so that the message is shown to come once and not with each fence: the count below
  // must be 1, not 2.
  for (int i = 0; i < 2; ++i) {
    auto fence = backend->createFence();
    ASSERT_TRUE(fence);
    EXPECT_FALSE(fence->deferrable());
    fence->wait();
  }
  int device5Lines = 0, otherLines = 0;
  // The line can be a process's first record, which a loaded machine takes
  // longer than the quiet time to bring.
  for (const auto& log : QuorTest::LogCapture::instance().collectUntil("ID3D11Device5 not available ", 'D')) {
    // Searching backwards from position 0 can match just at the start, so this tests for a prefix.
    // A record with the same text at another level falls to the second branch, since it holds "not
    // available" too, and then both counts are wrong: 0 and 1 in place of 1 and 0.
    if (log.text.rfind("ID3D11Device5 not available ", 0) == 0 && log.level == 'D') {
      ++device5Lines;
    } else if (log.text.find("not available") != std::string::npos) {
      ++otherLines;
    }
  }
  EXPECT_EQ(device5Lines, 1);
  EXPECT_EQ(otherLines, 0);
}

TEST_F(D3DBackendTest, UploadsConvertAndKeepTheirFormats) {
  auto backend = backendOnHost();
  struct Case {
    Quor::ImageFormat format;
    std::vector<uint8_t> bytes;  // one 2x1 image
    DXGI_FORMAT expectedFormat;
    Pixels expected;             // read back as 4-byte pixels, or empty for R8
    std::vector<uint8_t> expectedBytes;
  } cases[] = {
      {Quor::ImageFormat::RGB8, {10, 20, 30, 40, 50, 60}, DXGI_FORMAT_R8G8B8A8_UNORM,
       {Rgba(10, 20, 30, 255), Rgba(40, 50, 60, 255)}, {}},
      {Quor::ImageFormat::RGBA8, {1, 2, 3, 4, 5, 6, 7, 8}, DXGI_FORMAT_R8G8B8A8_UNORM,
       {Rgba(1, 2, 3, 4), Rgba(5, 6, 7, 8)}, {}},
      {Quor::ImageFormat::BGRA8, {1, 2, 3, 4, 5, 6, 7, 8}, DXGI_FORMAT_B8G8R8A8_UNORM,
       {Rgba(1, 2, 3, 4), Rgba(5, 6, 7, 8)}, {}},  // the bytes as stored
  };
  for (const Case& c : cases) {
    Quor::Image image;
    image.allocate(c.format, {2, 1}, 1);
    // The two pixels are copied as one run with no padding: 6 bytes for RGB8, 8 for the four-byte
    // formats. The RGB8 case grows on upload, as each pixel gains an alpha of 255.
    std::memcpy(image.layer(0), c.bytes.data(), c.bytes.size());
    auto texture = backend->createTexture();
    EXPECT_FALSE(texture->isValid());
    // Passed as an lvalue, so the upload has to leave the caller's pixels alone. The second upload
    // moves the same image in, and there the pixels must be gone afterwards.
    texture->updateFromImage(image);
    ASSERT_TRUE(texture->isValid());
    EXPECT_EQ(texture->size(), glm::ivec2(2, 1));
    auto* native = static_cast<Quor::Texture_D3D&>(*texture).texture();
    D3D11_TEXTURE2D_DESC desc{};
    native->GetDesc(&desc);
    EXPECT_EQ(desc.Format, c.expectedFormat);
    EXPECT_EQ(desc.BindFlags, static_cast<UINT>(D3D11_BIND_SHADER_RESOURCE));
    EXPECT_EQ(host->read(native), c.expected) << static_cast<int>(c.format);
    EXPECT_TRUE(image.hasPixels());  // kept by the caller

    // The same shape again updates in place: the native texture stays.
    texture->updateFromImage(std::move(image));
    EXPECT_EQ(static_cast<Quor::Texture_D3D&>(*texture).texture(), native);
    EXPECT_FALSE(image.hasPixels());  // handed over and released
  }

  // One texture takes both refused images and then the cube, so a refusal must leave it fit for a
  // later upload. The layer counts tell the cases apart: 1 is a plain texture, 2 is refused, and 6
  // makes a cube map.
  auto texture = backend->createTexture();
  Quor::Image bgr;
  bgr.allocate(Quor::ImageFormat::BGR8, {1, 1}, 1);
  EXPECT_EQ(ErrorText([&] { texture->updateFromImage(bgr); }), "Invalid image format: 2");
  Quor::Image two;
  two.allocate(Quor::ImageFormat::RGBA8, {1, 1}, 2);
  EXPECT_EQ(ErrorText([&] { texture->updateFromImage(two); }), "Invalid number of layers for a texture 2");

  // A cube map: new storage the first time, no in-place update of six layers.
  const Quor::Image cube = QuorTest::SolidImage({1, 2, 3, 4, 5, 6});
  texture->updateFromImage(cube);
  D3D11_TEXTURE2D_DESC desc{};
  static_cast<Quor::Texture_D3D&>(*texture).texture()->GetDesc(&desc);
  EXPECT_EQ(desc.ArraySize, 6u);
  EXPECT_NE(desc.MiscFlags & D3D11_RESOURCE_MISC_TEXTURECUBE, 0u);
  EXPECT_EQ(ErrorText([&] { texture->updateFromImage(cube); }), "Multi-layer texture updates not implemented");
}

TEST_F(D3DBackendTest, TypelessTexturesGetTypedViews) {
  // Direct3D cannot sample through a typeless view, so each typeless format needs a typed reading
  // chosen for it. The last row is typed already and must come back as it is.
  struct {
    DXGI_FORMAT texture, view;
  } cases[] = {
      {DXGI_FORMAT_R32G32B32A32_TYPELESS, DXGI_FORMAT_R32G32B32A32_FLOAT},
      {DXGI_FORMAT_R32G32B32_TYPELESS, DXGI_FORMAT_R32G32B32_FLOAT},
      {DXGI_FORMAT_R16G16B16A16_TYPELESS, DXGI_FORMAT_R16G16B16A16_UNORM},
      {DXGI_FORMAT_R32G32_TYPELESS, DXGI_FORMAT_R32G32_FLOAT},
      {DXGI_FORMAT_R32G8X24_TYPELESS, DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS},
      {DXGI_FORMAT_R10G10B10A2_TYPELESS, DXGI_FORMAT_R10G10B10A2_UNORM},
      {DXGI_FORMAT_R8G8B8A8_TYPELESS, DXGI_FORMAT_R8G8B8A8_UNORM},
      {DXGI_FORMAT_B8G8R8A8_TYPELESS, DXGI_FORMAT_B8G8R8A8_UNORM},
      {DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_UNORM},
  };
  for (const auto& c : cases) EXPECT_EQ(Quor::Texture_D3D::ViewFormat(c.texture), c.view) << c.texture;
  // A typeless host texture is wrapped with the typed view.
  auto typeless = host->texture(2, 2, Pixels(4, 0x11223344u), DXGI_FORMAT_R8G8B8A8_TYPELESS);
  auto backend = backendOnHost();
  Quor_DX11Texture descriptor;
  descriptor.texture = typeless.get();
  auto wrapped = backend->createTextureFromPointer(descriptor);
  D3D11_SHADER_RESOURCE_VIEW_DESC view{};
  static_cast<Quor::Texture_D3D&>(*wrapped).shaderResourceView()->GetDesc(&view);
  EXPECT_EQ(view.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
  EXPECT_EQ(view.ViewDimension, D3D11_SRV_DIMENSION_TEXTURE2D);
}

TEST_F(D3DBackendTest, RefsPresentTheNativeTextureAndKeepItAlive) {
  auto backend = backendOnHost();
  auto texture = backend->createTexture();
  texture->updateFromImage(QuorTest::SolidImage({Rgba(9, 8, 7, 6)}));
  auto* native = static_cast<Quor::Texture_D3D&>(*texture).texture();
  // The ref holds the native texture and not the wrapper around it. Once the wrapper is gone,
  // ref->texture() turns null while the descriptor, which is read again at the end, still names a
  // live texture with its pixels.
  auto ref = texture->makeRef();
  const auto* descriptor = static_cast<const Quor_DX11Texture*>(ref->descriptor());
  EXPECT_EQ(descriptor->graphicsAPI, 0);
  EXPECT_EQ(descriptor->texture, native);
  texture.reset();
  EXPECT_EQ(ref->texture(), nullptr);
  EXPECT_EQ(host->read(descriptor->texture), Pixels{Rgba(9, 8, 7, 6)});  // still alive through the ref
}

TEST_F(D3DBackendTest, FailuresNameWhatFailed) {
  auto backend = backendOnHost();
  Quor_DX11Texture null;
  EXPECT_EQ(ErrorText([&] { backend->createTextureFromPointer(null); }), "D3D createTextureFromPointer will null ptr");
  EXPECT_EQ(ErrorText([&] { Quor::createBackendForTexture(null); }), "Null texture passed to Backend_D3D_NoDisplay");
  Quor_GLTexture gl;
  gl.graphicsAPI = 1;
  EXPECT_EQ(ErrorText([&] { backend->createTextureFromPointer(gl); }),
            "Invalid QuorPublic::CompositorTexture cast, expected: QuorPublic::GraphicsAPI::DirectX instead of "
            "QuorPublic::GraphicsAPI::OpenGL");
  const Quor::SharedTextureInfo nothing{};
  // Only the start of the text is compared, since the result code after it comes from the system
  // and may differ between them.
  EXPECT_EQ(ErrorText([&] { backend->openSharedRenderTexture(&nothing, Quor::SharedTextureAccess::Read); })
                .rfind("OpenSharedResource: HResult(", 0),
            0u);

  auto target = backend->createRenderTexture(2, 2, Quor::SharedTextureAccess::None);
  auto entity = backend->createEntity();
  // A value outside the named shaders is taken by the setter and by createRenderPass, and is
  // refused when the pass draws. The null camera is not the cause: a draw without a camera passes
  // in ADrawRefusesTheMeshOrTextureOfAnotherBackend.
  entity->setShader(static_cast<Quor::Shader>(9));
  entity->setMesh(QuorTest::MakeQuad(*backend, QuadShape{}));
  auto pass = target->createRenderPass(nullptr, entity);
  EXPECT_EQ(ErrorText([&] { pass->drawAndWait(false); }), "Invalid shader: Quor::Shader(9)");
  EXPECT_EQ(backend->getBackbuffer(), nullptr);
  EXPECT_EQ(backend->getWindow(), nullptr);
  EXPECT_EQ(backend->getD3DDevice(), host->device.get());
}

}  // namespace

namespace {

// Release returns the count that is left, so adding a reference and dropping it again reads the
// count without changing it: 3 goes to 4 and back, and 3 is returned.
ULONG References(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// Every COM reference the backend and its resources take on the host's
// objects is given back once they are gone: the host's device, context and
// eye texture, and the host state that a saved state held.
TEST_F(D3DBackendTest, EveryReferenceTakenOnTheHostsObjectsIsGivenBack) {
  HostState state(host->device.get());
  state.apply(host->context.get());
  IUnknown* watched[] = {host->device.get(),       host->context.get(),        hostTexture.get(),
                         state.vertexShader.get(), state.rasterizer.get(),     state.blendState.get(),
                         state.view.get(),         state.renderTarget.get(),   state.vertexBuffer.get()};
  std::vector<ULONG> before;
  // Counted after apply(), so that any references held by the bindings are part of the starting
  // numbers. The final count is comparable because the same bindings are back by then.
  for (IUnknown* object : watched) before.push_back(References(object));
  {
    // Declared first in the block and so destroyed last, after the camera, textures, ref, entity
    // and target made from it.
    auto backend = backendOnHost();
    const auto access = host->hasSharedHandles() ? Quor::SharedTextureAccess::Write : Quor::SharedTextureAccess::None;
    auto target = backend->createRenderTexture(4, 4, access);
    auto entity = backend->createEntity();
    Quor_DX11Texture descriptor;
    descriptor.texture = hostTexture.get();
    entity->setTexture(backend->createTextureFromPointer(descriptor));
    entity->setMesh(QuorTest::MakeQuad(*backend, QuadShape{}));
    entity->setBlendMode(1);
    auto ref = entity->texture()->makeRef();
    auto uploaded = backend->createTexture();
    uploaded->updateFromImage(QuorTest::SolidImage({Rgba(1, 2, 3, 4)}));
    auto camera = backend->createCamera(glm::mat4(1.0f), {});
    // Two rounds make a loss in each frame add up: one reference kept per round would leave a
    // count 2 too high.
    for (int round = 0; round < 2; ++round) {
      backend->CacheState();
      target->createRenderPass(camera, entity)->drawAndWait(true);
      if (auto fence = backend->createFence()) fence->wait();
      backend->RestoreState();
    }
    (void)backend->getAdapterId();
    // A saved state still held when the backend goes.
    backend->CacheState();
    // The block ends after this draw with the state still saved, so destroying the backend has to
    // restore the bindings and also drop the references the saved state held.
    target->createRenderPass(camera, entity)->drawAndWait(false);
    // Guards the final comparison: if the counts did not move while the backend is alive, finding
    // them equal afterwards would prove nothing.
    EXPECT_GT(References(host->device.get()), before[0]);  // the counts are live
  }
  state.expectApplied(host->context.get());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(References(watched[i]), before[i]) << "object " << i;
}

}  // namespace

namespace {

// A mesh or texture of another backend (another device) is never bound:
// Direct3D 11 does not allow one device's objects on another's context.
TEST_F(D3DBackendTest, ADrawRefusesTheMeshOrTextureOfAnotherBackend) {
  auto backend = backendOnHost();
  auto other = Quor::createBackendForApi(backend->getAdapterId(), Quor::kBackendFlagD3D11);
  ASSERT_TRUE(other);
  // Both backends are on the same adapter, so this makes sure that they have separate devices.
  // With a shared device there would be nothing to refuse.
  ASSERT_NE(other->getD3DDevice(), backend->getD3DDevice());
  auto target = backend->createRenderTexture(2, 2, Quor::SharedTextureAccess::None);
  auto foreignTexture = other->createTexture();
  foreignTexture->updateFromImage(QuorTest::SolidImage({Rgba(9, 9, 9, 255)}));

  auto entity = backend->createEntity();
  entity->setMesh(QuorTest::MakeQuad(*other, QuadShape{}));
  EXPECT_EQ(ErrorText([&] { target->createRenderPass(nullptr, entity)->drawAndWait(false); }),
            "Backend mismatch for mesh");
  // One foreign object at a time: the mesh was tried with no texture set, and now a mesh of this
  // backend goes with the foreign texture, so each message can have just one cause.
  entity->setMesh(QuorTest::MakeQuad(*backend, QuadShape{}));
  entity->setTexture(foreignTexture);
  EXPECT_EQ(ErrorText([&] { target->createRenderPass(nullptr, entity)->drawAndWait(false); }),
            "Backend mismatch for texture");
  // With the foreign texture taken off, the same entity and target draw, which shows that the
  // refused draws left both usable.
  entity->setTexture(nullptr);
  EXPECT_NO_THROW(target->createRenderPass(nullptr, entity)->drawAndWait(false));
}

}  // namespace

namespace {

// A host on Direct3D 11.1 may bind a range of a constant buffer; giving the
// buffer back whole would move the host's constants.
TEST_F(D3DBackendTest, RestoreStateGivesBackConstantBufferRanges) {
  Quor::ComPtr<ID3D11DeviceContext1> context1;
  if (FAILED(host->context.as(context1))) GTEST_SKIP() << "this system has no ID3D11DeviceContext1";
  D3D11_BUFFER_DESC desc{};
  desc.ByteWidth = 64 * 16;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
  ComPtr<ID3D11Buffer> buffer;
  ASSERT_TRUE(SUCCEEDED(host->device->CreateBuffer(&desc, nullptr, buffer.put())));
  ID3D11Buffer* buffers[1] = {buffer.get()};
  // Both numbers count shader constants of 16 bytes and must be multiples of 16. The range starts
  // at byte 256 and covers 512 bytes, so it ends at byte 768, inside the buffer's 1024.
  const UINT first[1] = {16}, count[1] = {32};
  context1->VSSetConstantBuffers1(0, 1, buffers, first, count);
  context1->PSSetConstantBuffers1(2, 1, buffers, first, count);
  // Reads back slot 0 of the vertex stage or slot 2 of the pixel stage, as set above, and packs
  // buffer, start and length so that one comparison checks all three.
  auto bound = [&](bool pixel) {
    ComPtr<ID3D11Buffer> got;
    UINT gotFirst = 0, gotCount = 0;
    if (pixel) {
      context1->PSGetConstantBuffers1(2, 1, got.put(), &gotFirst, &gotCount);
    } else {
      context1->VSGetConstantBuffers1(0, 1, got.put(), &gotFirst, &gotCount);
    }
    return std::make_tuple(got.get() == buffer.get(), gotFirst, gotCount);
  };
  // Having the interface does not mean that the ranges are kept. Where the start does not read
  // back as 16 even before the backend is involved, a restore cannot be judged, so the test is
  // skipped.
  if (std::get<1>(bound(false)) != 16) GTEST_SKIP() << "this system keeps no constant-buffer ranges";

  auto backend = backendOnHost();
  backend->CacheState();
  auto target = backend->createRenderTexture(2, 2, Quor::SharedTextureAccess::None);
  auto entity = backend->createEntity();
  entity->setShader(Quor::Shader::PureColor);
  entity->setMesh(QuorTest::MakeQuad(*backend, QuadShape{}));
  target->createRenderPass(backend->createCamera(glm::mat4(1.0f), {}), entity)->drawAndWait(false);
  backend->RestoreState();
  // A restore of the whole buffer would still give the right buffer but a start of 0 in place of
  // 16, which is why the range is compared along with the pointer.
  EXPECT_EQ(bound(false), std::make_tuple(true, 16u, 32u));
  EXPECT_EQ(bound(true), std::make_tuple(true, 16u, 32u));
}

}  // namespace
