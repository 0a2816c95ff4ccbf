// Texture, buffer and view creation: the descriptions Direct3D refuses, the
// typeless formats and the views they allow.
#include <functional>

#include "D3D11TestSupport.h"

namespace {

using namespace QuorD3D11Test;

// Each case spoils a valid 4x4 description and expects E_INVALIDARG. Where a change would break a
// second rule, the case also sets the other fields right, so that only the named fault is left.
TEST(Resource, TextureDescriptionsDirect3DRefusesGiveInvalidArg) {
  DeviceAndContext d;
  CreateDevice(d);
  const std::uint8_t texels[64 * 4] = {};
  // Rows are 16 bytes apart, so four rows take 64 of the 256 bytes and the smaller mips read less.
  const D3D11_SUBRESOURCE_DATA data{texels, 16, 0};
  // With withData false the call gets no initial data at all, which the immutable case relies on.
  // With true it gets a data record whose memory pointer is null.
  struct Case {
    const char* what;
    std::function<void(D3D11_TEXTURE2D_DESC&)> change;
    bool withData = false;
  } cases[] = {
      {"zero width", [](auto& t) { t.Width = 0; }},
      {"too high", [](auto& t) { t.Height = 16385; }},
      {"zero array size", [](auto& t) { t.ArraySize = 0; }},
      {"more mips than the chain", [](auto& t) { t.MipLevels = 4; }},
      {"multisampled", [](auto& t) { t.SampleDesc.Count = 4; }},
      {"unknown format", [](auto& t) { t.Format = DXGI_FORMAT_UNKNOWN; }},
      {"format not stored", [](auto& t) { t.Format = DXGI_FORMAT_BC7_UNORM; }},
      {"BC1 not in whole blocks", [](auto& t) { t.Format = DXGI_FORMAT_BC1_UNORM, t.Width = 6; }},
      {"BC1 render target", [](auto& t) { t.Format = DXGI_FORMAT_BC1_UNORM, t.BindFlags = D3D11_BIND_RENDER_TARGET; }},
      {"depth-stencil bind", [](auto& t) { t.BindFlags = D3D11_BIND_DEPTH_STENCIL; }},
      {"vertex-buffer bind", [](auto& t) { t.BindFlags = D3D11_BIND_VERTEX_BUFFER; }},
      {"default with CPU access", [](auto& t) { t.CPUAccessFlags = D3D11_CPU_ACCESS_READ; }},
      {"immutable without data", [](auto& t) { t.Usage = D3D11_USAGE_IMMUTABLE; }},
      {"staging with bind flags", [](auto& t) { t.Usage = D3D11_USAGE_STAGING, t.CPUAccessFlags = D3D11_CPU_ACCESS_READ; }},
      {"staging without CPU access", [](auto& t) { t.Usage = D3D11_USAGE_STAGING, t.BindFlags = 0; }},
      {"dynamic with CPU read",
       [](auto& t) { t.Usage = D3D11_USAGE_DYNAMIC, t.CPUAccessFlags = D3D11_CPU_ACCESS_READ; }},
      {"cube of 1 slice", [](auto& t) { t.MiscFlags = D3D11_RESOURCE_MISC_TEXTURECUBE; }},
      {"cube not square", [](auto& t) { t.MiscFlags = D3D11_RESOURCE_MISC_TEXTURECUBE, t.ArraySize = 6, t.Width = 8; }},
      {"shared array", [](auto& t) { t.MiscFlags = D3D11_RESOURCE_MISC_SHARED, t.ArraySize = 2; }},
      {"shared staging",
       [](auto& t) {
         // Staging needs no bind flags and some CPU access; both are set here so that sharing
         // alone is at fault.
         t.MiscFlags = D3D11_RESOURCE_MISC_SHARED, t.Usage = D3D11_USAGE_STAGING, t.BindFlags = 0,
         t.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
       }},
      {"NT handle sharing", [](auto& t) { t.MiscFlags = D3D11_RESOURCE_MISC_SHARED_NTHANDLE; }},
      {"initial data without memory", [](auto&) {}, true},
  };
  // A fresh description for each case keeps one change from leaking into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    D3D11_TEXTURE2D_DESC desc = TextureDesc(4, 4);
    c.change(desc);
    const D3D11_SUBRESOURCE_DATA empty{nullptr, 16, 0};
    ComPtr<ID3D11Texture2D> texture;
    EXPECT_EQ(d.device->CreateTexture2D(&desc, c.withData ? &empty : nullptr, texture.put()), E_INVALIDARG);
    EXPECT_FALSE(texture);
    // Without an out-pointer a valid description gives S_FALSE, so this shows that the description
    // is still checked in that mode.
    EXPECT_EQ(d.device->CreateTexture2D(&desc, c.withData ? &empty : nullptr, nullptr), E_INVALIDARG);
  }
  EXPECT_EQ(d.device->CreateTexture2D(nullptr, nullptr, nullptr), E_INVALIDARG);

  // The same description made valid passes, and a null out-pointer only checks.
  D3D11_TEXTURE2D_DESC valid = TextureDesc(4, 4);
  // Immutable textures need their data at creation, so the calls below pass it.
  valid.Usage = D3D11_USAGE_IMMUTABLE;
  EXPECT_EQ(d.device->CreateTexture2D(&valid, &data, nullptr), S_FALSE);
  valid.MipLevels = 0;  // the whole chain: 4x4, 2x2, 1x1
  // One entry per mip level, three for a 4x4 texture. All may share the same texels, since each
  // level only reads from the start of them.
  const D3D11_SUBRESOURCE_DATA chain[3] = {data, data, data};
  ComPtr<ID3D11Texture2D> texture;
  ASSERT_EQ(d.device->CreateTexture2D(&valid, chain, texture.put()), S_OK);
  D3D11_TEXTURE2D_DESC got;
  texture->GetDesc(&got);
  // The description handed back holds the real number of levels, not the 0 that asked for the
  // whole chain.
  EXPECT_EQ(got.MipLevels, 3u);
}

// Each row breaks one rule and is right otherwise. For example, 65536 + 16 is still a multiple of
// 16, so only the limit of 65536 bytes for constant buffers can refuse it, while 20 is small
// enough but no multiple of 16.
TEST(Resource, BufferDescriptionsDirect3DRefusesGiveInvalidArg) {
  DeviceAndContext d;
  CreateDevice(d);
  struct Case {
    const char* what;
    D3D11_BUFFER_DESC desc;
    bool withData;
  } cases[] = {
      {"zero size", {0, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0}, false},
      {"constant buffer not in 16 bytes", {20, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0}, false},
      {"constant buffer too large", {65536 + 16, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0}, false},
      {"constant buffer with another bind",
       {144, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER | D3D11_BIND_VERTEX_BUFFER, 0, 0, 0},
       false},
      {"immutable without data", {40, D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0}, false},
      {"dynamic without CPU write", {40, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0}, false},
      {"staging with bind", {40, D3D11_USAGE_STAGING, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_READ, 0, 0}, false},
      {"render-target bind", {40, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 0, 0}, false},
      {"unknown CPU flag", {40, D3D11_USAGE_STAGING, 0, 0x1, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A case that sets withData can ask for at most 256 bytes, the size of this array.
    const std::uint8_t bytes[256] = {};
    const D3D11_SUBRESOURCE_DATA data{bytes, 0, 0};
    ComPtr<ID3D11Buffer> buffer;
    EXPECT_EQ(d.device->CreateBuffer(&c.desc, c.withData ? &data : nullptr, buffer.put()), E_INVALIDARG);
    EXPECT_FALSE(buffer);
  }
  EXPECT_EQ(d.device->CreateBuffer(nullptr, nullptr, nullptr), E_INVALIDARG);
  const D3D11_BUFFER_DESC constants{144, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
  // A data record with a null memory pointer is an error, while no record at all is allowed for
  // default usage and leaves the contents undefined. The two calls below differ only in that.
  const D3D11_SUBRESOURCE_DATA noMemory{nullptr, 0, 0};
  ComPtr<ID3D11Buffer> buffer;
  EXPECT_EQ(d.device->CreateBuffer(&constants, &noMemory, buffer.put()), E_INVALIDARG);
  EXPECT_EQ(d.device->CreateBuffer(&constants, nullptr, buffer.put()), S_OK);
  D3D11_BUFFER_DESC got;
  buffer->GetDesc(&got);
  EXPECT_EQ(got.ByteWidth, 144u);
}

// The typeless formats the module's textures may have, and the format it
// views each as.
TEST(Resource, TypelessTexturesAreViewedThroughTheirTypedFormatsOnly) {
  // Each row creates a texture in the typeless format and then tries four views on it: its own
  // format, no description, the typed format of the row and one from another family. Only the
  // typed one may succeed.
  DeviceAndContext d;
  CreateDevice(d);
  const struct {
    DXGI_FORMAT texture;
    DXGI_FORMAT view;
  } table[] = {
      {DXGI_FORMAT_R32G32B32A32_TYPELESS, DXGI_FORMAT_R32G32B32A32_FLOAT},
      {DXGI_FORMAT_R32G32B32_TYPELESS, DXGI_FORMAT_R32G32B32_FLOAT},
      {DXGI_FORMAT_R16G16B16A16_TYPELESS, DXGI_FORMAT_R16G16B16A16_UNORM},
      {DXGI_FORMAT_R32G32_TYPELESS, DXGI_FORMAT_R32G32_FLOAT},
      {DXGI_FORMAT_R32G8X24_TYPELESS, DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS},
      {DXGI_FORMAT_R10G10B10A2_TYPELESS, DXGI_FORMAT_R10G10B10A2_UNORM},
      {DXGI_FORMAT_R8G8B8A8_TYPELESS, DXGI_FORMAT_R8G8B8A8_UNORM},
      {DXGI_FORMAT_B8G8R8A8_TYPELESS, DXGI_FORMAT_B8G8R8A8_UNORM},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.texture);
    const D3D11_TEXTURE2D_DESC desc = TextureDesc(4, 4, row.texture);
    ComPtr<ID3D11Texture2D> texture;
    ASSERT_EQ(d.device->CreateTexture2D(&desc, nullptr, texture.put()), S_OK);
    D3D11_SHADER_RESOURCE_VIEW_DESC view{};
    view.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    // The description starts zeroed, and zero mip levels would be no valid range, so one level is
    // asked for.
    view.Texture2D.MipLevels = 1;
    ComPtr<ID3D11ShaderResourceView> srv;
    // A typeless format cannot be read as such, nor through no format.
    view.Format = row.texture;
    EXPECT_EQ(d.device->CreateShaderResourceView(texture.get(), &view, srv.put()), E_INVALIDARG);
    // Without a description the view takes the texture's format, which is typeless here and so
    // just as unreadable.
    EXPECT_EQ(d.device->CreateShaderResourceView(texture.get(), nullptr, srv.put()), E_INVALIDARG);
    view.Format = row.view;
    EXPECT_EQ(d.device->CreateShaderResourceView(texture.get(), &view, srv.put()), S_OK);
    D3D11_SHADER_RESOURCE_VIEW_DESC got;
    srv->GetDesc(&got);
    // The view reports the format it was created with, not the typeless one of its texture.
    EXPECT_EQ(got.Format, row.view);
    // A format of another family is refused.
    view.Format = row.view == DXGI_FORMAT_R8G8B8A8_UNORM ? DXGI_FORMAT_B8G8R8A8_UNORM : DXGI_FORMAT_R8G8B8A8_UNORM;
    // R8G8B8A8 is foreign to every row but its own, where B8G8R8A8 takes its place; otherwise that
    // row would ask for a valid view.
    EXPECT_EQ(d.device->CreateShaderResourceView(texture.get(), &view, srv.put()), E_INVALIDARG);
  }
}

TEST(Resource, ViewsCheckBindFlagsFormatsAndRanges) {
  DeviceAndContext d;
  CreateDevice(d);
  // No bind flags are named, so the helper's default applies; the test counts on it to allow
  // sampling but not rendering.
  const D3D11_TEXTURE2D_DESC sampledOnly = TextureDesc(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM);
  ComPtr<ID3D11Texture2D> texture;
  ASSERT_EQ(d.device->CreateTexture2D(&sampledOnly, nullptr, texture.put()), S_OK);
  ComPtr<ID3D11RenderTargetView> rtv;
  EXPECT_EQ(d.device->CreateRenderTargetView(texture.get(), nullptr, rtv.put()), E_INVALIDARG) << "no render-target bind";
  EXPECT_EQ(d.device->CreateRenderTargetView(nullptr, nullptr, rtv.put()), E_INVALIDARG);

  D3D11_SHADER_RESOURCE_VIEW_DESC view{};
  view.Format = DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;  // same family, but the texture is typed
  view.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
  view.Texture2D.MipLevels = 1;
  ComPtr<ID3D11ShaderResourceView> srv;
  EXPECT_EQ(d.device->CreateShaderResourceView(texture.get(), &view, srv.put()), E_INVALIDARG);
  view.Format = DXGI_FORMAT_UNKNOWN;  // the texture's own
  // The texture is expected to have a single level, level 0, so starting at level 1 leaves nothing
  // to view.
  view.Texture2D.MostDetailedMip = 1;
  EXPECT_EQ(d.device->CreateShaderResourceView(texture.get(), &view, srv.put()), E_INVALIDARG) << "mip out of range";
  view.ViewDimension = D3D11_SRV_DIMENSION_TEXTURECUBE;
  // TextureCube shares a union with Texture2D, so this also puts the first mip back to 0. The cube
  // dimension is then the only thing wrong for this texture.
  view.TextureCube = {0, 1};
  EXPECT_EQ(d.device->CreateShaderResourceView(texture.get(), &view, srv.put()), E_INVALIDARG) << "not a cube map";

  D3D11_TEXTURE2D_DESC cube = TextureDesc(8, 8);
  // A cube map needs six slices with square faces. The view description refused above is used
  // again unchanged and now succeeds, so the refusal was due to the texture.
  cube.ArraySize = 6;
  cube.MiscFlags = D3D11_RESOURCE_MISC_TEXTURECUBE;
  ComPtr<ID3D11Texture2D> cubeTexture;
  ASSERT_EQ(d.device->CreateTexture2D(&cube, nullptr, cubeTexture.put()), S_OK);
  EXPECT_EQ(d.device->CreateShaderResourceView(cubeTexture.get(), &view, srv.put()), S_OK);

  // A buffer has no views here.
  const D3D11_BUFFER_DESC bufferDesc{64, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0, 0};
  ComPtr<ID3D11Buffer> buffer;
  ASSERT_EQ(d.device->CreateBuffer(&bufferDesc, nullptr, buffer.put()), S_OK);
  EXPECT_EQ(d.device->CreateShaderResourceView(buffer.get(), nullptr, srv.put()), E_INVALIDARG);

  // Views are made by the device that made the texture; another device's
  // texture (here: a second device's, with every bind flag) is refused.
  DeviceAndContext other;
  CreateDevice(other);
  // Both flags are set so that the two refusals below can only come from the texture's owner.
  const D3D11_TEXTURE2D_DESC bothBinds =
      TextureDesc(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET);
  ComPtr<ID3D11Texture2D> foreign;
  ASSERT_EQ(other.device->CreateTexture2D(&bothBinds, nullptr, foreign.put()), S_OK);
  EXPECT_EQ(d.device->CreateShaderResourceView(foreign.get(), nullptr, srv.put()), E_INVALIDARG);
  EXPECT_EQ(d.device->CreateRenderTargetView(foreign.get(), nullptr, rtv.put()), E_INVALIDARG);
  // srv last held the cube view, so finding it empty also shows that a refused call leaves no
  // older view behind.
  EXPECT_FALSE(srv);
  EXPECT_FALSE(rtv);

  // A view hands back its texture with a reference.
  ComPtr<ID3D11Resource> resource;
  ComPtr<ID3D11ShaderResourceView> plain;
  ASSERT_EQ(d.device->CreateShaderResourceView(texture.get(), nullptr, plain.put()), S_OK);
  // Counted after the view exists, so that a reference held by the view is already included and
  // GetResource accounts for the one that is added.
  const ULONG before = RefCount(texture.get());
  plain->GetResource(resource.put());
  // The texture is cast to ID3D11Resource first, so that both sides compare the address of the
  // same interface.
  EXPECT_EQ(static_cast<void*>(resource.get()), static_cast<void*>(static_cast<ID3D11Resource*>(texture.get())));
  EXPECT_EQ(RefCount(texture.get()), before + 1);
}

// Blend and sampler states are first created from a good description and then refused after one
// field is changed, which ties the refusal to that field.
TEST(Resource, StateObjectsAndShadersRefuseBadDescriptions) {
  DeviceAndContext d;
  CreateDevice(d);
  D3D11_BLEND_DESC blend{};
  // IndependentBlendEnable stays FALSE, so only entry 0 counts and the zeroed entries after it do
  // not matter.
  blend.RenderTarget[0] = {TRUE, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_OP_ADD,
                           D3D11_BLEND_ONE, D3D11_BLEND_ONE, D3D11_BLEND_OP_MAX, D3D11_COLOR_WRITE_ENABLE_ALL};
  ComPtr<ID3D11BlendState> blendState;
  EXPECT_EQ(d.device->CreateBlendState(&blend, blendState.put()), S_OK);
  blend.RenderTarget[0].SrcBlendAlpha = D3D11_BLEND_SRC_COLOR;  // a colour factor for alpha
  EXPECT_EQ(d.device->CreateBlendState(&blend, blendState.put()), E_INVALIDARG);
  EXPECT_EQ(d.device->CreateBlendState(nullptr, blendState.put()), E_INVALIDARG);

  D3D11_RASTERIZER_DESC rasterizer{};
  rasterizer.FillMode = D3D11_FILL_SOLID;
  // The cull modes start at 1, so a description left at zero is invalid even though culling might
  // seem to be off.
  rasterizer.CullMode = static_cast<D3D11_CULL_MODE>(0);
  ComPtr<ID3D11RasterizerState> rasterizerState;
  EXPECT_EQ(d.device->CreateRasterizerState(&rasterizer, rasterizerState.put()), E_INVALIDARG);

  D3D11_SAMPLER_DESC sampler{};
  sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
  sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
  sampler.ComparisonFunc = D3D11_COMPARISON_NEVER;
  sampler.MaxLOD = D3D11_FLOAT32_MAX;
  ComPtr<ID3D11SamplerState> samplerState;
  EXPECT_EQ(d.device->CreateSamplerState(&sampler, samplerState.put()), S_OK);
  // Address modes run from 1 to 5. Only V is spoiled, so checking U alone would not catch it.
  sampler.AddressV = static_cast<D3D11_TEXTURE_ADDRESS_MODE>(9);
  EXPECT_EQ(d.device->CreateSamplerState(&sampler, samplerState.put()), E_INVALIDARG);

  const std::uint8_t notABlob[16] = {1, 2, 3};
  ComPtr<ID3D11VertexShader> vs;
  // The length passed is the true one, so the contents have to cause the refusal; the next call
  // covers a null pointer with no bytes.
  EXPECT_EQ(d.device->CreateVertexShader(notABlob, sizeof notABlob, nullptr, vs.put()), E_INVALIDARG);
  EXPECT_EQ(d.device->CreateVertexShader(nullptr, 0, nullptr, vs.put()), E_INVALIDARG);
  ComPtr<ID3D11Query> query;
  const D3D11_QUERY_DESC event{D3D11_QUERY_EVENT, 0};
  EXPECT_EQ(d.device->CreateQuery(&event, query.put()), S_OK);
  EXPECT_EQ(d.device->CreateQuery(nullptr, query.put()), E_INVALIDARG);
}

// Bits listed as present must all be set and bits listed as absent must all be clear. A bit in
// neither list is not checked, so a new capability does not break the test unless it is listed as
// absent.
TEST(Resource, FormatSupportSaysWhatTheDeviceDoesWithAFormat) {
  DeviceAndContext d;
  CreateDevice(d);
  const struct {
    DXGI_FORMAT format;
    UINT present;
    UINT absent;
  } cases[] = {
      {DXGI_FORMAT_R8G8B8A8_UNORM,
       D3D11_FORMAT_SUPPORT_TEXTURE2D | D3D11_FORMAT_SUPPORT_SHADER_SAMPLE | D3D11_FORMAT_SUPPORT_RENDER_TARGET |
           D3D11_FORMAT_SUPPORT_BLENDABLE | D3D11_FORMAT_SUPPORT_IA_VERTEX_BUFFER,
       D3D11_FORMAT_SUPPORT_DEPTH_STENCIL | D3D11_FORMAT_SUPPORT_MULTISAMPLE_RENDERTARGET},
      {DXGI_FORMAT_BC1_UNORM, D3D11_FORMAT_SUPPORT_TEXTURE2D | D3D11_FORMAT_SUPPORT_SHADER_SAMPLE,
       D3D11_FORMAT_SUPPORT_RENDER_TARGET},
      {DXGI_FORMAT_R8G8B8A8_TYPELESS, D3D11_FORMAT_SUPPORT_TEXTURE2D,
       D3D11_FORMAT_SUPPORT_SHADER_SAMPLE | D3D11_FORMAT_SUPPORT_RENDER_TARGET},
      {DXGI_FORMAT_R32_UINT, D3D11_FORMAT_SUPPORT_IA_INDEX_BUFFER | D3D11_FORMAT_SUPPORT_TEXTURE2D,
       D3D11_FORMAT_SUPPORT_SHADER_SAMPLE},
      {DXGI_FORMAT_R32G32B32_FLOAT, D3D11_FORMAT_SUPPORT_IA_VERTEX_BUFFER, D3D11_FORMAT_SUPPORT_IA_INDEX_BUFFER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    UINT support = 0;
    ASSERT_EQ(d.device->CheckFormatSupport(c.format, &support), S_OK);
    // Comparing with the whole mask demands every listed bit; a test for non-zero would pass with
    // just one of them.
    EXPECT_EQ(support & c.present, c.present);
    EXPECT_EQ(support & c.absent, 0u);
  }
  // Starts at a value other than zero, so that the 0 below proves the failing call wrote to it.
  UINT support = 7;
  // An unsupported format gives E_FAIL here, not the E_INVALIDARG that creating a texture in the
  // same format gives.
  EXPECT_EQ(d.device->CheckFormatSupport(DXGI_FORMAT_BC7_UNORM, &support), E_FAIL);
  EXPECT_EQ(support, 0u);
}

}  // namespace
