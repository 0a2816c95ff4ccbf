// Draws into a shared texture across flushes, as another device reads it.
// The drawing device writes the texture's back buffer, which holds the image
// published two flushes ago; only a draw that replaces every pixel may leave
// it unrefreshed. Every other draw must show the last published image
// wherever it does not draw, or blend over that image, never the older one.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "D3D11TestSupport.h"
#include "ModulePipeline.h"
#include "tests/support/ModuleDraw.h"

namespace {

using namespace QuorD3D11Test;

constexpr UINT W = 16, H = 8;

struct DrawCase {
  const char* name;
  bool whole = false;                 // the draw replaces every pixel
  RECT quad{0, 0, W, H};              // in pixels of the viewport below
  std::vector<std::uint32_t> indices{0, 1, 2, 2, 3, 0};
  bool blend = false;                 // the module's alpha blending
  UINT8 writeMask = D3D11_COLOR_WRITE_ENABLE_ALL;
  bool scissor = false;
  RECT scissorRect{0, 0, W, H};
  D3D11_VIEWPORT viewport{0, 0, W, H, 0, 1};
  RECT changes{0, 0, W, H};           // the pixels the draw may change
};

// The module's quad over `quad` of a `width` x `height` viewport, in
// ModuleQuad's corner order, sampling the whole source.
std::array<QuorTest::ModuleVertex, 4> QuadInPixels(const RECT& quad, float width, float height) {
  std::array<QuorTest::ModuleVertex, 4> vertices = QuorTest::ModuleQuad(0, 0, 1, 1);
  const float x0 = static_cast<float>(quad.left) / width * 2 - 1, x1 = static_cast<float>(quad.right) / width * 2 - 1;
  const float y0 = 1 - static_cast<float>(quad.bottom) / height * 2, y1 = 1 - static_cast<float>(quad.top) / height * 2;
  const float corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
  for (int i = 0; i < 4; ++i) {
    vertices[i].position[0] = corners[i][0];
    vertices[i].position[1] = corners[i][1];
  }
  return vertices;
}

// The module's PureTexture pipeline with point sampling, drawing one case.
class CaseDraw {
 public:
  explicit CaseDraw(ID3D11Device* device)
      : device_(device),
        programs_(device),
        sampler_(MakeSampler(device, D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_CLAMP)) {
    // A source of its own size, its alpha varying, so that blending and
    // the write mask keep something of what was there.
    const std::vector<std::uint8_t> texels = Pattern(W * H * 4, 90);
    const D3D11_TEXTURE2D_DESC sourceDesc = TextureDesc(W, H);
    const D3D11_SUBRESOURCE_DATA sourceData{texels.data(), W * 4, 0};
    EXPECT_EQ(device->CreateTexture2D(&sourceDesc, &sourceData, source_.put()), S_OK);
    EXPECT_EQ(device->CreateShaderResourceView(source_.get(), nullptr, view_.put()), S_OK);
  }

  void draw(ID3D11DeviceContext* c, ID3D11RenderTargetView* target, const DrawCase& d) {
    const auto quad = QuadInPixels(d.quad, d.viewport.Width, d.viewport.Height);
    const D3D11_BUFFER_DESC vbDesc{sizeof quad, D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    const auto indexBytes = static_cast<UINT>(d.indices.size() * sizeof(std::uint32_t));
    const D3D11_BUFFER_DESC ibDesc{indexBytes, D3D11_USAGE_IMMUTABLE, D3D11_BIND_INDEX_BUFFER, 0, 0, 0};
    const D3D11_SUBRESOURCE_DATA vbData{quad.data(), 0, 0}, ibData{d.indices.data(), 0, 0};
    ComPtr<ID3D11Buffer> vb, ib;
    ASSERT_EQ(device_->CreateBuffer(&vbDesc, &vbData, vb.put()), S_OK);
    ASSERT_EQ(device_->CreateBuffer(&ibDesc, &ibData, ib.put()), S_OK);
    D3D11_RASTERIZER_DESC r{};
    r.FillMode = D3D11_FILL_SOLID;
    r.CullMode = D3D11_CULL_BACK;
    r.DepthClipEnable = TRUE;
    r.ScissorEnable = d.scissor;
    ComPtr<ID3D11RasterizerState> rasterizer;
    ASSERT_EQ(device_->CreateRasterizerState(&r, rasterizer.put()), S_OK);
    D3D11_BLEND_DESC b = QuorTest::ModuleAlphaBlend();
    b.RenderTarget[0].BlendEnable = d.blend;
    b.RenderTarget[0].RenderTargetWriteMask = d.writeMask;
    ComPtr<ID3D11BlendState> blend;
    ASSERT_EQ(device_->CreateBlendState(&b, blend.put()), S_OK);

    c->OMSetRenderTargets(1, &target, nullptr);
    c->RSSetState(rasterizer.get());
    c->RSSetViewports(1, &d.viewport);
    c->RSSetScissorRects(1, &d.scissorRect);
    c->OMSetBlendState(blend.get(), nullptr, 0xFFFFFFFF);
    programs_.bind(c, vb.get(), ib.get(), view_.get(), sampler_.get());
    c->DrawIndexed(static_cast<UINT>(d.indices.size()), 0, 0);
  }

 private:
  ID3D11Device* device_;
  ModulePipeline programs_;
  ComPtr<ID3D11SamplerState> sampler_;
  ComPtr<ID3D11Texture2D> source_;
  ComPtr<ID3D11ShaderResourceView> view_;
};

ComPtr<ID3D11RenderTargetView> TargetView(ID3D11Device* device, ID3D11Texture2D* texture) {
  ComPtr<ID3D11RenderTargetView> view;
  EXPECT_EQ(device->CreateRenderTargetView(texture, nullptr, view.put()), S_OK);
  return view;
}

// The case drawn into a texture of this process's own holding `before`: what
// the shared texture must show after the flush.
std::vector<std::uint8_t> DrawnOver(DeviceAndContext& d, CaseDraw& draw, const DrawCase& c,
                                    const std::vector<std::uint8_t>& before) {
  const D3D11_TEXTURE2D_DESC desc = TextureDesc(W, H, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET);
  const D3D11_SUBRESOURCE_DATA data{before.data(), W * 4, 0};
  ComPtr<ID3D11Texture2D> texture;
  EXPECT_EQ(d.device->CreateTexture2D(&desc, &data, texture.put()), S_OK);
  draw.draw(d.context.get(), TargetView(d.device.get(), texture.get()).get(), c);
  return ReadBack(d.device.get(), d.context.get(), texture.get(), W * 4, H);
}

bool Inside(const RECT& r, UINT x, UINT y) {
  return static_cast<LONG>(x) >= r.left && static_cast<LONG>(x) < r.right && static_cast<LONG>(y) >= r.top &&
         static_cast<LONG>(y) < r.bottom;
}

// Where the reader's image differs from the expected one, or from the last
// published image outside the pixels the draw may change; empty when nowhere.
std::string FirstWrongPixel(const std::vector<std::uint8_t>& seen, const std::vector<std::uint8_t>& expected,
                            const std::vector<std::uint8_t>& last, const RECT& changes) {
  for (UINT y = 0; y < H; ++y) {
    for (UINT x = 0; x < W; ++x) {
      const std::size_t i = (y * W + x) * 4;
      const bool same = std::memcmp(&seen[i], &expected[i], 4) == 0;
      const bool kept = Inside(changes, x, y) || std::memcmp(&seen[i], &last[i], 4) == 0;
      if (!same || !kept) {
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + (same ? " was drawn" : " differs");
      }
    }
  }
  return "";
}

TEST(SharedTargetDraw, AnotherDeviceSeesTheDrawOverTheLastPublishedImage) {
  const DrawCase cases[] = {
      {"the full-target quad, texels copied 1:1", true},
      {.name = "a quad one pixel short on each side",
       .whole = false,
       .quad = {1, 1, W - 1, H - 1},
       .changes = {1, 1, W - 1, H - 1}},
      {.name = "the full quad blended", .whole = false, .blend = true},
      {.name = "the full quad writing RGB only", .whole = false, .writeMask = 0x07},
      {.name = "the full quad within a scissor",
       .whole = false,
       .scissor = true,
       .scissorRect = {2, 1, W - 3, H - 2},
       .changes = {2, 1, W - 3, H - 2}},
      // The quad reaches past the target; the viewport alone limits it.
      {.name = "a quad past the edges of a smaller viewport",
       .whole = false,
       .quad = {-8, -8, 16, 12},
       .viewport = {3, 2, 8, 4, 0, 1},
       .changes = {3, 2, 11, 6}},
      {.name = "the quad with its second triangle culled", .whole = false, .indices = {0, 1, 2, 0, 3, 2}},
      {.name = "a single triangle", .whole = false, .indices = {0, 1, 2}},
  };
  const std::vector<std::uint8_t> older = Pattern(W * H * 4, 3), last = Pattern(W * H * 4, 151);
  DeviceAndContext writer, reader;
  CreateDevice(writer);
  CreateDevice(reader);
  CaseDraw draw(writer.device.get());
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> expected = DrawnOver(writer, draw, c, last);
    // What a draw wrongly taken as whole would show: itself over the older image.
    EXPECT_EQ(DrawnOver(writer, draw, c, older) == expected, c.whole)
        << (c.whole ? "the draw leaves something of what was there" : "the case cannot tell the two images apart");

    const D3D11_TEXTURE2D_DESC desc =
        TextureDesc(W, H, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET,
                    D3D11_RESOURCE_MISC_SHARED);
    ComPtr<ID3D11Texture2D> shared;
    ASSERT_EQ(writer.device->CreateTexture2D(&desc, nullptr, shared.put()), S_OK);
    const ComPtr<ID3D11Texture2D> opened = OpenOn(reader.device.get(), shared.get());
    ASSERT_TRUE(opened);

    // Two frames published, then the draw: its back buffer is the older one.
    writer.context->UpdateSubresource(shared.get(), 0, nullptr, older.data(), W * 4, 0);
    writer.context->Flush();
    writer.context->UpdateSubresource(shared.get(), 0, nullptr, last.data(), W * 4, 0);
    writer.context->Flush();
    ASSERT_EQ(ReadBack(reader.device.get(), reader.context.get(), opened.get(), W * 4, H), last);
    draw.draw(writer.context.get(), TargetView(writer.device.get(), shared.get()).get(), c);
    writer.context->Flush();

    const std::vector<std::uint8_t> seen = ReadBack(reader.device.get(), reader.context.get(), opened.get(), W * 4, H);
    ASSERT_EQ(seen.size(), expected.size());
    EXPECT_EQ(FirstWrongPixel(seen, expected, last, c.changes), "");
  }
}

// Shared textures are single images; a view of one subresource of an array
// with mips is drawn as that subresource alone, at its own size.
TEST(SharedTargetDraw, AQuadIntoOneSubresourceOfAnArrayWithMipsChangesOnlyThatSubresource) {
  constexpr UINT Mips = 2, Slices = 2, MipW = W / 2, MipH = H / 2;
  const DrawCase cases[] = {
      {.name = "the full quad of mip 1", .quad = {0, 0, MipW, MipH}, .viewport = {0, 0, MipW, MipH, 0, 1}},
      {.name = "a quad one pixel short of mip 1's edges",
       .quad = {1, 1, MipW - 1, MipH - 1},
       .viewport = {0, 0, MipW, MipH, 0, 1}},
      {.name = "the full quad of a viewport of mip 0's size"},
  };
  DeviceAndContext d;
  CreateDevice(d);
  CaseDraw draw(d.device.get());
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    D3D11_TEXTURE2D_DESC desc = TextureDesc(W, H, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET);
    desc.MipLevels = Mips;
    desc.ArraySize = Slices;
    std::vector<std::vector<std::uint8_t>> before;
    std::vector<D3D11_SUBRESOURCE_DATA> data;
    for (UINT i = 0; i < Mips * Slices; ++i) {
      const UINT width = W >> (i % Mips), height = H >> (i % Mips);
      before.push_back(Pattern(width * height * 4, static_cast<std::uint8_t>(40 * i + 7)));
      data.push_back({before.back().data(), width * 4, 0});
    }
    ComPtr<ID3D11Texture2D> texture;
    ASSERT_EQ(d.device->CreateTexture2D(&desc, data.data(), texture.put()), S_OK);
    D3D11_RENDER_TARGET_VIEW_DESC viewDesc{};
    viewDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    viewDesc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2DARRAY;
    viewDesc.Texture2DArray = {1, 1, 1};  // mip 1 of slice 1: subresource 3
    ComPtr<ID3D11RenderTargetView> view;
    ASSERT_EQ(d.device->CreateRenderTargetView(texture.get(), &viewDesc, view.put()), S_OK);
    draw.draw(d.context.get(), view.get(), c);

    // The same draw into a texture of mip 1's size alone.
    const D3D11_TEXTURE2D_DESC aloneDesc =
        TextureDesc(MipW, MipH, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET);
    ComPtr<ID3D11Texture2D> alone;
    ASSERT_EQ(d.device->CreateTexture2D(&aloneDesc, &data[3], alone.put()), S_OK);
    draw.draw(d.context.get(), TargetView(d.device.get(), alone.get()).get(), c);
    const std::vector<std::uint8_t> expected = ReadBack(d.device.get(), d.context.get(), alone.get(), MipW * 4, MipH);
    EXPECT_NE(expected, before[3]) << "the draw changes the subresource";

    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ComPtr<ID3D11Texture2D> staging;
    ASSERT_EQ(d.device->CreateTexture2D(&desc, nullptr, staging.put()), S_OK);
    d.context->CopyResource(staging.get(), texture.get());
    for (UINT i = 0; i < Mips * Slices; ++i) {
      const UINT width = W >> (i % Mips), height = H >> (i % Mips);
      D3D11_MAPPED_SUBRESOURCE mapped{};
      ASSERT_EQ(d.context->Map(staging.get(), i, D3D11_MAP_READ, 0, &mapped), S_OK);
      std::vector<std::uint8_t> seen(width * height * 4);
      for (UINT y = 0; y < height; ++y) {
        std::memcpy(seen.data() + y * width * 4, static_cast<const std::uint8_t*>(mapped.pData) + y * mapped.RowPitch,
                    width * 4);
      }
      d.context->Unmap(staging.get(), i);
      EXPECT_EQ(seen, i == 3 ? expected : before[i]) << "subresource " << i;
    }
  }
}

}  // namespace
