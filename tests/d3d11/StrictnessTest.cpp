// Where Direct3D 11 refuses or delays what a lenient device would allow, and
// a program that leans on the leniency works here but not on Windows: binding
// hazards between render targets and shader-resource views, objects of
// another device, and maps of staging textures whose copy was not submitted.
#include <QuorD3D11Debug.h>

#include "D3D11TestSupport.h"

namespace {

using namespace QuorD3D11Test;

UINT64 DroppedCalls(ID3D11DeviceContext* context) {
  UINT64 count = 0;
  UINT size = sizeof count;
  EXPECT_EQ(context->GetPrivateData(QUOR_D3D11_DROPPED_CALLS, &size, &count), S_OK);
  return count;
}

struct Views {
  ComPtr<ID3D11Texture2D> texture;
  ComPtr<ID3D11ShaderResourceView> srv;
  ComPtr<ID3D11RenderTargetView> rtv;
  void create(ID3D11Device* device) {
    const D3D11_TEXTURE2D_DESC desc =
        TextureDesc(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET);
    ASSERT_EQ(device->CreateTexture2D(&desc, nullptr, texture.put()), S_OK);
    ASSERT_EQ(device->CreateShaderResourceView(texture.get(), nullptr, srv.put()), S_OK);
    ASSERT_EQ(device->CreateRenderTargetView(texture.get(), nullptr, rtv.put()), S_OK);
  }
};

ComPtr<ID3D11ShaderResourceView> PsSlot(ID3D11DeviceContext* context, UINT slot) {
  ComPtr<ID3D11ShaderResourceView> view;
  context->PSGetShaderResources(slot, 1, view.put());
  return view;
}

TEST(Strictness, ARenderTargetIsNeverBoundForReadingAtTheSameTime) {
  DeviceAndContext d;
  CreateDevice(d);
  Views a, b;
  a.create(d.device.get());
  b.create(d.device.get());
  ID3D11DeviceContext* c = d.context.get();
  ID3D11ShaderResourceView* both[2] = {a.srv.get(), b.srv.get()};
  c->PSSetShaderResources(0, 2, both);
  c->VSSetShaderResources(5, 1, both);
  const UINT64 before = DroppedCalls(c);

  // Becoming a render target unbinds its views from every stage, and only them.
  ID3D11RenderTargetView* target = a.rtv.get();
  c->OMSetRenderTargets(1, &target, nullptr);
  EXPECT_FALSE(PsSlot(c, 0));
  EXPECT_EQ(PsSlot(c, 1).get(), b.srv.get());
  ComPtr<ID3D11ShaderResourceView> vs;
  c->VSGetShaderResources(5, 1, vs.put());
  EXPECT_FALSE(vs);
  EXPECT_EQ(DroppedCalls(c), before + 2);

  // While it is one, a view of it binds as null.
  c->PSSetShaderResources(2, 2, both);
  EXPECT_FALSE(PsSlot(c, 2));
  EXPECT_EQ(PsSlot(c, 3).get(), b.srv.get());
  EXPECT_EQ(DroppedCalls(c), before + 3);

  // Once it is not, it binds again.
  c->OMSetRenderTargets(0, nullptr, nullptr);
  c->PSSetShaderResources(2, 1, both);
  EXPECT_EQ(PsSlot(c, 2).get(), a.srv.get());
  EXPECT_EQ(DroppedCalls(c), before + 3);
}

TEST(Strictness, AnotherDevicesObjectsAreNeitherBoundNorCopied) {
  DeviceAndContext d, other;
  CreateDevice(d);
  CreateDevice(other);
  Views mine, theirs;
  mine.create(d.device.get());
  theirs.create(other.device.get());
  ID3D11DeviceContext* c = d.context.get();
  const UINT64 before = DroppedCalls(c);

  ID3D11ShaderResourceView* srv = theirs.srv.get();
  c->PSSetShaderResources(0, 1, &srv);
  EXPECT_FALSE(PsSlot(c, 0));
  ID3D11RenderTargetView* rtv = theirs.rtv.get();
  c->OMSetRenderTargets(1, &rtv, nullptr);
  ComPtr<ID3D11RenderTargetView> bound;
  c->OMGetRenderTargets(1, bound.put(), nullptr);
  EXPECT_FALSE(bound);

  // Copies either way change nothing.
  const std::vector<std::uint8_t> pixels = Pattern(4 * 4 * 4, 3);
  other.context->UpdateSubresource(theirs.texture.get(), 0, nullptr, pixels.data(), 16, 0);
  c->CopyResource(mine.texture.get(), theirs.texture.get());
  EXPECT_EQ(ReadBack(d.device.get(), c, mine.texture.get(), 16, 4), std::vector<std::uint8_t>(64, 0));
  c->CopySubresourceRegion(theirs.texture.get(), 0, 0, 0, 0, mine.texture.get(), 0, nullptr);
  EXPECT_EQ(ReadBack(other.device.get(), other.context.get(), theirs.texture.get(), 16, 4), pixels);
  EXPECT_EQ(DroppedCalls(c), before + 4);
}

TEST(Strictness, AStagingCopyIsStillDrawingForADoNotWaitMapUntilFlushed) {
  DeviceAndContext d;
  CreateDevice(d);
  const std::vector<std::uint8_t> pixels = Pattern(4 * 4 * 4, 9);
  D3D11_TEXTURE2D_DESC desc = TextureDesc(4, 4);
  const D3D11_SUBRESOURCE_DATA initial{pixels.data(), 16, 0};
  ComPtr<ID3D11Texture2D> source;
  ASSERT_EQ(d.device->CreateTexture2D(&desc, &initial, source.put()), S_OK);
  desc.Usage = D3D11_USAGE_STAGING;
  desc.BindFlags = 0;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  ComPtr<ID3D11Texture2D> staging;
  ASSERT_EQ(d.device->CreateTexture2D(&desc, nullptr, staging.put()), S_OK);

  D3D11_MAPPED_SUBRESOURCE mapped{};
  d.context->CopyResource(staging.get(), source.get());
  EXPECT_EQ(d.context->Map(staging.get(), 0, D3D11_MAP_READ, D3D11_MAP_FLAG_DO_NOT_WAIT, &mapped),
            DXGI_ERROR_WAS_STILL_DRAWING);
  EXPECT_EQ(mapped.pData, nullptr);
  d.context->Flush();
  ASSERT_EQ(d.context->Map(staging.get(), 0, D3D11_MAP_READ, D3D11_MAP_FLAG_DO_NOT_WAIT, &mapped), S_OK);
  EXPECT_EQ(std::memcmp(mapped.pData, pixels.data(), 16), 0);
  d.context->Unmap(staging.get(), 0);

  // A map that waits submits the copy itself.
  d.context->CopyResource(staging.get(), source.get());
  ASSERT_EQ(d.context->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped), S_OK);
  d.context->Unmap(staging.get(), 0);
}

// A shared texture written by one device reaches another at the writer's
// flush; the UpdateSubresource + Flush and CopyResource + Map of a program
// that reaches the texture through the public interface keep working.
TEST(Strictness, SharedTextureWritesReachOtherDevicesAtTheWritersFlush) {
  DeviceAndContext writer, reader;
  CreateDevice(writer);
  CreateDevice(reader);
  const D3D11_TEXTURE2D_DESC desc = TextureDesc(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM,
                                                D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET,
                                                D3D11_RESOURCE_MISC_SHARED);
  ComPtr<ID3D11Texture2D> texture;
  ASSERT_EQ(writer.device->CreateTexture2D(&desc, nullptr, texture.put()), S_OK);
  const ComPtr<ID3D11Texture2D> opened = OpenOn(reader.device.get(), texture.get());
  ASSERT_TRUE(opened);
  const std::vector<std::uint8_t> zeros(64, 0);

  // A clear, an update and a copy: each held back until the flush.
  ComPtr<ID3D11RenderTargetView> rtv;
  ASSERT_EQ(writer.device->CreateRenderTargetView(texture.get(), nullptr, rtv.put()), S_OK);
  const FLOAT red[4] = {1, 0, 0, 1};
  writer.context->ClearRenderTargetView(rtv.get(), red);
  EXPECT_EQ(ReadBack(reader.device.get(), reader.context.get(), opened.get(), 16, 4), zeros);
  writer.context->Flush();
  const std::vector<std::uint8_t> redBytes = [] {
    std::vector<std::uint8_t> b;
    for (int i = 0; i < 16; ++i) b.insert(b.end(), {255, 0, 0, 255});
    return b;
  }();
  EXPECT_EQ(ReadBack(reader.device.get(), reader.context.get(), opened.get(), 16, 4), redBytes);

  const std::vector<std::uint8_t> pixels = Pattern(64, 5);
  writer.context->UpdateSubresource(texture.get(), 0, nullptr, pixels.data(), 16, 0);
  EXPECT_EQ(ReadBack(reader.device.get(), reader.context.get(), opened.get(), 16, 4), redBytes);
  writer.context->Flush();
  EXPECT_EQ(ReadBack(reader.device.get(), reader.context.get(), opened.get(), 16, 4), pixels);

  // The reader's own writes work the same way the other way round.
  reader.context->UpdateSubresource(opened.get(), 0, nullptr, zeros.data(), 16, 0);
  EXPECT_EQ(ReadBack(writer.device.get(), writer.context.get(), texture.get(), 16, 4), pixels);
  EXPECT_EQ(ReadBack(reader.device.get(), reader.context.get(), opened.get(), 16, 4), zeros) << "its own writes";
  EXPECT_EQ(ReadBack(writer.device.get(), writer.context.get(), texture.get(), 16, 4), zeros)
      << "the reader's map flushed its context";
}

}  // namespace
