// Copies, updates, maps and clears, checked texel by texel against images
// the test computes itself.
#include <array>
#include <cmath>

#include "D3D11TestSupport.h"

namespace {

using namespace QuorD3D11Test;

// A CPU image of 4-byte texels, the reference the device must match.
struct Reference {
  std::uint32_t width, height;
  std::vector<std::uint8_t> bytes;
  // Starts at zero, which is also what the tests expect in texels of a texture created without
  // initial data and never written.
  Reference(std::uint32_t w, std::uint32_t h) : width(w), height(h), bytes(static_cast<std::size_t>(w) * h * 4, 0) {}
  // Rows are tightly packed. With a width of 8, texel (4, 3) starts at byte (3 * 8 + 4) * 4 = 112.
  std::uint8_t* at(std::uint32_t x, std::uint32_t y) { return bytes.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

// Gives each test its own device, with short ways to create a single-level texture and to read its
// texels back through a staging copy. Tests call the context between the two and compare the bytes
// read with an image built on the CPU.
class Copy : public ::testing::Test {
 protected:
  void SetUp() override { CreateDevice(d); }

  // Without data the pitch is ignored and no initial contents are passed. A failed creation is
  // reported by EXPECT_EQ, since the ASSERT macros of GoogleTest need a function returning void,
  // and the caller then gets an empty pointer.
  ComPtr<ID3D11Texture2D> texture(UINT w, UINT h, DXGI_FORMAT format = DXGI_FORMAT_R8G8B8A8_UNORM,
                                  UINT bind = D3D11_BIND_SHADER_RESOURCE, const void* data = nullptr, UINT pitch = 0) {
    const D3D11_TEXTURE2D_DESC desc = TextureDesc(w, h, format, bind);
    const D3D11_SUBRESOURCE_DATA initial{data, pitch, 0};
    ComPtr<ID3D11Texture2D> t;
    EXPECT_EQ(d.device->CreateTexture2D(&desc, data ? &initial : nullptr, t.put()), S_OK);
    return t;
  }
  // rowBytes counts the bytes of a row without padding. For block-compressed formats a row is a
  // row of blocks, so rows is the height in blocks.
  std::vector<std::uint8_t> read(ID3D11Texture2D* t, std::uint32_t rowBytes, std::uint32_t rows) {
    return ReadBack(d.device.get(), d.context.get(), t, rowBytes, rows);
  }

  DeviceAndContext d;
};

TEST_F(Copy, InitialDataAndUpdateSubresourceHonourPitchesAndBoxes) {
  // 44 bytes per source row, of which 32 are texels. Code that took the rows as packed would shift
  // each row after the first by 12 more bytes.
  constexpr std::uint32_t W = 8, H = 6, Pitch = W * 4 + 12;  // padded source rows
  std::vector<std::uint8_t> source = Pattern(static_cast<std::size_t>(Pitch) * H, 3);
  auto t = texture(W, H, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE, source.data(), Pitch);
  Reference expected(W, H);
  for (std::uint32_t y = 0; y < H; ++y) std::memcpy(expected.at(0, y), source.data() + y * Pitch, W * 4);
  ASSERT_EQ(read(t.get(), W * 4, H), expected.bytes);

  // A 3x2 box at (4, 3) from rows of 20 bytes.
  const std::vector<std::uint8_t> patch = Pattern(20 * 2, 99);
  // Right and bottom are exclusive: x 4 to 6 and y 3 to 4. Each row uses 12 of its 20 source
  // bytes.
  const D3D11_BOX box{4, 3, 0, 7, 5, 1};
  d.context->UpdateSubresource(t.get(), 0, &box, patch.data(), 20, 0);
  for (std::uint32_t y = 0; y < 2; ++y) std::memcpy(expected.at(4, 3 + y), patch.data() + y * 20, 3 * 4);
  EXPECT_EQ(read(t.get(), W * 4, H), expected.bytes);

  // Boxes Direct3D drops: past the edge, empty, and a source pitch that
  // would make rows overlap.
  const D3D11_BOX outside{6, 0, 0, 9, 1, 1}, empty{2, 2, 0, 2, 3, 1}, tall{0, 0, 0, 4, 2, 1};
  // The right edge of 9 passes the width of 8. The whole update is dropped, not clipped to the two
  // columns that would fit.
  d.context->UpdateSubresource(t.get(), 0, &outside, patch.data(), 20, 0);
  // Left and right are both 2, so the box has no width.
  d.context->UpdateSubresource(t.get(), 0, &empty, patch.data(), 20, 0);
  // Four texels need 16 bytes a row, but the pitch is 8.
  d.context->UpdateSubresource(t.get(), 0, &tall, patch.data(), 8, 0);
  d.context->UpdateSubresource(t.get(), 1, nullptr, patch.data(), 20, 0);  // no subresource 1
  // One read covers all four calls, because each of them has to leave the image as the patch left
  // it.
  EXPECT_EQ(read(t.get(), W * 4, H), expected.bytes);
}

// Makes one valid copy, then a run of calls that must each change nothing, and ends with a
// whole-resource copy that must succeed.
TEST_F(Copy, CopySubresourceRegionMovesTheBoxAndDropsWhatDoesNotFit) {
  constexpr std::uint32_t W = 6, H = 5;
  // The two seeds make source and destination differ at each byte, so a misplaced or surplus copy
  // cannot go unseen.
  const std::vector<std::uint8_t> srcBytes = Pattern(W * H * 4, 1), dstBytes = Pattern(W * H * 4, 200);
  auto src = texture(W, H, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE, srcBytes.data(), W * 4);
  // Typeless, but of the same format family as the source, which is what a copy needs; the formats
  // need not be equal.
  auto dst = texture(W, H, DXGI_FORMAT_R8G8B8A8_TYPELESS, D3D11_BIND_SHADER_RESOURCE, dstBytes.data(), W * 4);
  Reference expected(W, H);
  expected.bytes = dstBytes;
  const D3D11_BOX box{1, 2, 0, 4, 5, 1};  // 3x3 from (1, 2) to (2, 0)
  d.context->CopySubresourceRegion(dst.get(), 0, 2, 0, 0, src.get(), 0, &box);
  // For y = 0 the source starts at row 2, column 1, which is byte (2 * 6 + 1) * 4 = 52, and lands
  // at column 2 of the top row.
  for (std::uint32_t y = 0; y < 3; ++y) std::memcpy(expected.at(2, y), srcBytes.data() + ((2 + y) * W + 1) * 4, 3 * 4);
  EXPECT_EQ(read(dst.get(), W * 4, H), expected.bytes);

  d.context->CopySubresourceRegion(dst.get(), 0, 4, 0, 0, src.get(), 0, &box);  // 3 wide at x 4 of 6
  d.context->CopySubresourceRegion(dst.get(), 0, 0, 0, 1, src.get(), 0, &box);  // z 1 of a 2D texture
  // Here it is the source box that does not fit: its right edge is 7 and the source is 6 wide.
  const D3D11_BOX pastSource{4, 0, 0, 7, 1, 1};
  d.context->CopySubresourceRegion(dst.get(), 0, 0, 0, 0, src.get(), 0, &pastSource);
  auto other = texture(W, H, DXGI_FORMAT_B8G8R8A8_UNORM);  // another family
  d.context->CopySubresourceRegion(dst.get(), 0, 0, 0, 0, other.get(), 0, nullptr);
  d.context->CopyResource(dst.get(), other.get());
  // One column narrower: CopyResource takes no box and needs equal sizes, so it must not copy the
  // part that would fit.
  auto smaller = texture(W - 1, H);
  d.context->CopyResource(dst.get(), smaller.get());
  EXPECT_EQ(read(dst.get(), W * 4, H), expected.bytes);

  d.context->CopyResource(dst.get(), src.get());  // same family, same size
  EXPECT_EQ(read(dst.get(), W * 4, H), srcBytes);
}

TEST_F(Copy, BlockCompressedCopiesMoveWholeBlocks) {
  // 8x8 BC1: 2x2 blocks of 8 bytes.
  const std::vector<std::uint8_t> blocks = Pattern(4 * 8, 5);
  // The pitch counts a row of blocks: two blocks of 8 bytes make 16.
  auto src = texture(8, 8, DXGI_FORMAT_BC1_UNORM, D3D11_BIND_SHADER_RESOURCE, blocks.data(), 16);
  auto dst = texture(8, 8, DXGI_FORMAT_BC1_TYPELESS);
  const D3D11_BOX block{4, 0, 0, 8, 4, 1};  // the top-right block
  // Positions are in texels even for blocks. Destination y 4 is the second block row, which starts
  // at byte 16 of the packed image.
  d.context->CopySubresourceRegion(dst.get(), 0, 0, 4, 0, src.get(), 0, &block);
  std::vector<std::uint8_t> expected(32, 0);
  std::memcpy(expected.data() + 16, blocks.data() + 8, 8);  // to the bottom-left block
  EXPECT_EQ(read(dst.get(), 16, 2), expected);
  const D3D11_BOX unaligned{2, 0, 0, 6, 4, 1};
  // The box is 4x4 and inside the texture, but it starts at x 2, in the middle of a block.
  d.context->CopySubresourceRegion(dst.get(), 0, 0, 0, 0, src.get(), 0, &unaligned);
  // Now the source box is aligned and the destination x of 2 is not, so both ends are checked for
  // alignment.
  d.context->CopySubresourceRegion(dst.get(), 0, 2, 0, 0, src.get(), 0, &block);
  EXPECT_EQ(read(dst.get(), 16, 2), expected);
}

// Unorm channels are clamped, scaled by 255 and rounded: 0.5 gives 127.5 and so 128, 0.25 gives
// 63.75 and so 64. Out-of-range 2 and -1 become 255 and 0, and NaN becomes 0. The colour is given
// as red, green, blue, alpha whatever the byte order in memory.
TEST_F(Copy, ClearsWriteTheColourInTheViewsFormat) {
  struct Case {
    DXGI_FORMAT texture;
    // DXGI_FORMAT_UNKNOWN takes the texture's own format. A typeless texture needs a real format
    // here.
    DXGI_FORMAT view;
    std::array<float, 4> colour;
    // The bytes of one texel in memory order. The length doubles as the texel size, 4 or 1 in
    // these cases.
    std::vector<std::uint8_t> texel;
  } cases[] = {
      {DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_UNKNOWN, {1.0f, 0.5f, 0.0f, 0.25f}, {255, 128, 0, 64}},
      {DXGI_FORMAT_B8G8R8A8_UNORM, DXGI_FORMAT_UNKNOWN, {1.0f, 0.5f, 0.0f, 0.25f}, {0, 128, 255, 64}},
      {DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_UNKNOWN, {2.0f, -1.0f, NAN, 1.0f}, {255, 0, 0, 255}},
      // sRGB: 0.5 linear is 0.7354 encoded, 188 of 255; alpha stays linear.
      {DXGI_FORMAT_R8G8B8A8_TYPELESS, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, {0.5f, 0.0f, 1.0f, 0.5f}, {188, 0, 255, 128}},
      {DXGI_FORMAT_R8_UNORM, DXGI_FORMAT_UNKNOWN, {0.2f, 1.0f, 1.0f, 1.0f}, {51}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view == DXGI_FORMAT_UNKNOWN ? c.texture : c.view);
    const std::uint32_t bytes = static_cast<std::uint32_t>(c.texel.size());
    auto t = texture(5, 3, c.texture, D3D11_BIND_RENDER_TARGET);
    D3D11_RENDER_TARGET_VIEW_DESC viewDesc{};
    viewDesc.Format = c.view;
    viewDesc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
    ComPtr<ID3D11RenderTargetView> rtv;
    ASSERT_EQ(d.device->CreateRenderTargetView(t.get(), &viewDesc, rtv.put()), S_OK);
    d.context->ClearRenderTargetView(rtv.get(), c.colour.data());
    std::vector<std::uint8_t> expected;
    // 15 is the 5 by 3 texels of the texture and must change with its size.
    for (int i = 0; i < 15; ++i) expected.insert(expected.end(), c.texel.begin(), c.texel.end());
    EXPECT_EQ(read(t.get(), 5 * bytes, 3), expected);
  }
}

TEST_F(Copy, ClearViewClearsOnlyItsRectangles) {
  auto t = texture(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET);
  ComPtr<ID3D11RenderTargetView> rtv;
  ASSERT_EQ(d.device->CreateRenderTargetView(t.get(), nullptr, rtv.put()), S_OK);
  ComPtr<ID3D11DeviceContext1> context1;
  ASSERT_EQ(d.context->QueryInterface(IID_PPV_ARGS(context1.put())), S_OK);
  const float white[4] = {1, 1, 1, 1};
  // Right and bottom are exclusive, so the first rectangle covers (1, 1) and (2, 1), and the
  // second keeps only (3, 3) of a 4x4 target.
  const D3D11_RECT rects[2] = {{1, 1, 3, 2}, {3, 3, 9, 9}};  // the second clipped to the target
  context1->ClearView(rtv.get(), white, rects, 2);
  Reference expected(4, 4);
  for (auto [x, y] : {std::pair{1u, 1u}, {2u, 1u}, {3u, 3u}}) std::memset(expected.at(x, y), 255, 4);
  EXPECT_EQ(read(t.get(), 16, 4), expected.bytes);
}

// Checks which map types a resource accepts by its usage and CPU access, that a mapped subresource
// cannot be mapped again, and that written bytes reach a default texture through a copy.
TEST_F(Copy, MapFollowsUsageAndAccess) {
  D3D11_TEXTURE2D_DESC desc = TextureDesc(4, 2);
  desc.Usage = D3D11_USAGE_STAGING;
  // Staging resources cannot be bound to the pipeline, so the shader resource flag set by
  // TextureDesc has to go.
  desc.BindFlags = 0;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
  ComPtr<ID3D11Texture2D> upload;
  ASSERT_EQ(d.device->CreateTexture2D(&desc, nullptr, upload.put()), S_OK);
  D3D11_MAPPED_SUBRESOURCE mapped{};
  EXPECT_EQ(d.context->Map(upload.get(), 0, D3D11_MAP_READ, 0, &mapped), E_INVALIDARG) << "no CPU read";
  EXPECT_EQ(mapped.pData, nullptr);
  ASSERT_EQ(d.context->Map(upload.get(), 0, D3D11_MAP_WRITE, 0, &mapped), S_OK);
  D3D11_MAPPED_SUBRESOURCE second{};
  EXPECT_EQ(d.context->Map(upload.get(), 0, D3D11_MAP_WRITE, 0, &second), E_INVALIDARG) << "already mapped";
  // Ends the first mapping; without it the next Map would be refused like the one above.
  d.context->Unmap(upload.get(), 0);
  ASSERT_EQ(d.context->Map(upload.get(), 0, D3D11_MAP_WRITE, 0, &mapped), S_OK);
  const std::vector<std::uint8_t> texels = Pattern(32, 42);
  // Rows are placed by the RowPitch that Map returned, which may be larger than the 16 bytes of
  // four texels.
  for (int y = 0; y < 2; ++y) std::memcpy(static_cast<std::uint8_t*>(mapped.pData) + y * mapped.RowPitch, &texels[y * 16], 16);
  // Must come before the copy, as the context cannot use a resource while it is mapped.
  d.context->Unmap(upload.get(), 0);
  auto target = texture(4, 2);
  d.context->CopyResource(target.get(), upload.get());
  EXPECT_EQ(read(target.get(), 16, 2), texels);

  EXPECT_EQ(d.context->Map(target.get(), 0, D3D11_MAP_READ, 0, &mapped), E_INVALIDARG) << "default usage";
  // The upload texture is no longer mapped here, so this refusal and the next two come from the
  // arguments alone.
  EXPECT_EQ(d.context->Map(upload.get(), 1, D3D11_MAP_WRITE, 0, &mapped), E_INVALIDARG) << "no subresource 1";
  EXPECT_EQ(d.context->Map(upload.get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), E_INVALIDARG) << "staging";
  EXPECT_EQ(d.context->Map(upload.get(), 0, D3D11_MAP_WRITE, 0, nullptr), E_INVALIDARG);

  const D3D11_BUFFER_DESC dynamic{64, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
  ComPtr<ID3D11Buffer> buffer;
  ASSERT_EQ(d.device->CreateBuffer(&dynamic, nullptr, buffer.put()), S_OK);
  EXPECT_EQ(d.context->Map(buffer.get(), 0, D3D11_MAP_WRITE, 0, &mapped), E_INVALIDARG) << "dynamic needs discard";
  ASSERT_EQ(d.context->Map(buffer.get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
  // For a buffer the row pitch is its whole size in bytes.
  EXPECT_EQ(mapped.RowPitch, 64u);
  d.context->Unmap(buffer.get(), 0);
}

// With one mip level the subresource index equals the array slice, so index 0 to 5 selects a face
// directly.
TEST_F(Copy, CubeFacesAreSubresourcesOfTheirOwn) {
  D3D11_TEXTURE2D_DESC desc = TextureDesc(4, 4);
  // A cube is an array of six square slices; the misc flag below is what makes it a cube and not a
  // plain array.
  desc.ArraySize = 6;
  desc.MiscFlags = D3D11_RESOURCE_MISC_TEXTURECUBE;
  std::vector<std::vector<std::uint8_t>> faces;
  std::vector<D3D11_SUBRESOURCE_DATA> data;
  // The seeds run from 0 to 200 in steps of 40, so no two faces hold the same bytes and a mixed-up
  // index fails.
  for (int face = 0; face < 6; ++face) faces.push_back(Pattern(64, static_cast<std::uint8_t>(face * 40)));
  // The entries point into faces and own nothing, so faces must stay alive and unchanged until the
  // cube is created.
  for (const auto& face : faces) data.push_back({face.data(), 16, 0});
  ComPtr<ID3D11Texture2D> cube;
  ASSERT_EQ(d.device->CreateTexture2D(&desc, data.data(), cube.put()), S_OK);
  auto plain = texture(4, 4);
  for (UINT face = 0; face < 6; ++face) {
    // A null box copies the whole face, so each round overwrites all that the previous one left in
    // plain.
    d.context->CopySubresourceRegion(plain.get(), 0, 0, 0, 0, cube.get(), face, nullptr);
    EXPECT_EQ(read(plain.get(), 16, 4), faces[face]) << "face " << face;
  }
}

}  // namespace
