// The copy path of the compositor client through the Direct3D backend: a
// host texture drawn into a shared render texture, read back here and from
// a second process; how render textures are shared; and adapter choice.
#include <gtest/gtest.h>

#include <dxgi.h>

#include <cstdlib>
#include <sstream>

#include "render/core/BackendFactory.h"
#include "render/core/ICamera.h"
#include "render/core/IEntity.h"
#include "render/core/IRenderPass.h"
#include "render/core/IRenderTexture.h"
#include "render/core/QuadMesh.h"
#include "render/d3d11/RenderTexture_D3D.h"
#include "tests/render/D3D11TestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Portable.h"

namespace {

using QuorTest::D3DBackendTest;
using QuorTest::ErrorText;
using QuorTest::Pixels;
using QuorTest::Rgba;

// A pattern in which every pixel differs from every other.
Pixels Pattern(int width, int height) {
  Pixels pixels;
  for (int y = 0; y < height; ++y) {
    // Red encodes the column and green the row, so a wrong pixel shows where it was taken from.
    // Pixel (7, 7) is 195, 195, 129; from an eleventh column or row on, 20 + 25 * 10 = 270 would
    // no longer fit a byte.
    for (int x = 0; x < width; ++x) pixels.push_back(Rgba(20 + 25 * x, 20 + 25 * y, 255 - 9 * (x + y), 255));
  }
  return pixels;
}

// Parent and child process both build their text with this, so the space after the last pixel is
// on both sides of the comparison.
std::string Join(const Pixels& pixels) {
  std::string text;
  for (uint32_t p : pixels) text += QuorTest::Hex(p) + " ";
  return text;
}

struct CopyPathTest : D3DBackendTest {
  // The compositor client's sequence for one eye; returns the target.
  std::shared_ptr<Quor::IRenderTexture> copy(Quor::IRenderingBackend& backend, ID3D11Texture2D* source,
                                             int width, int height, float left, float top, float right,
                                             float bottom) {
    // Without shared handles a shareable target cannot be made, so the copy falls back to an
    // unshared one and the pixel tests still run there.
    const auto access = host->hasSharedHandles() ? Quor::SharedTextureAccess::Write : Quor::SharedTextureAccess::None;
    return QuorTest::CopyAsTheClient(backend, source, width, height, left, top, right, bottom, access);
  }
};

TEST_F(CopyPathTest, DefaultBoundsAndASubRectangleGiveTheExpectedImage) {
  const int w = 8, h = 8;
  const Pixels source = Pattern(w, h);
  auto texture = host->texture(w, h, source);
  auto backend = backendOnHost();
  struct Case {
    float left, top, right, bottom;
    int width, height;
    int x0, yTop;  // the output pixel (x, y) is the source's (x0 + x, yTop - y)
  } cases[] = {
      {0.0f, 1.0f, 1.0f, 0.0f, 8, 8, 0, 7},        // the whole texture, rows reversed
      {0.25f, 0.75f, 0.75f, 0.25f, 4, 4, 2, 5},    // its middle quarter
  };
  // The bounds are fractions of the source, with top above bottom in value, so rows come out
  // reversed. For the middle quarter, left 0.25 * 8 gives column 2, and top 0.75 * 8 = 6 is the
  // upper edge of row 5, the first one drawn; four rows on, it ends at row 2.
  for (const Case& c : cases) {
    auto target = copy(*backend, texture.get(), c.width, c.height, c.left, c.top, c.right, c.bottom);
    const Pixels out = host->read(nativeOf(target));
    // Stops here on a short read, since the loops below index out by the case's width and height.
    ASSERT_EQ(out.size(), static_cast<size_t>(c.width * c.height));
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        // In the second case output pixel (1, 2) is expected to be source[(5 - 2) * 8 + 2 + 1],
        // which is index 27.
        const uint32_t expected = source[(c.yTop - y) * w + c.x0 + x];
        EXPECT_TRUE(QuorTest::Near(out[y * c.width + x], expected))
            << "bounds " << c.left << "," << c.top << " pixel " << x << "," << y << ": "
            << QuorTest::Hex(out[y * c.width + x]) << " expected " << QuorTest::Hex(expected);
      }
    }
  }
}

QUOR_TEST_CHILD(ReadSharedTexture) {
  // A backend of this process on the default adapter opens the handle.
  auto backend = Quor::createBackendForApi(Quor::AdapterId{}, Quor::kBackendFlagD3D11);
  // The parent passes the handle as decimal text made with std::to_string.
  const uint64_t handle = std::stoull(args.at(0));
  const Quor::SharedTextureInfo info = Quor::SharedTextureInfo::fromHandle(handle);
  auto texture = backend->openSharedRenderTexture(&info, Quor::SharedTextureAccess::Read);
  // The reader wraps the backend's own device, because a Direct3D 11 texture can only be used with
  // the device that opened it.
  QuorTest::D3D11TestDevice reader(Quor::ComPtr<ID3D11Device>(backend->getD3DDevice()));
  auto* native = static_cast<Quor::RenderTexture_D3D&>(*texture).texture();
  QuorTest::ChildSay(std::to_string(texture->size().x) + "x" + std::to_string(texture->size().y) + " " +
                     Join(reader.read(native)));
  // Exit code 3 tells the parent that the pixels were read but the opened texture does not report
  // the handle it came from.
  return texture->sharedInfo() && texture->sharedInfo()->handle() == handle ? 0 : 3;
}

// The compositor reads the shared texture as soon as the slot names it: the
// copy must have reached it when the copy returns, with no later call on the
// host's context (which would flush it) in between.
TEST_F(CopyPathTest, TheCompositorsDeviceSeesTheCopyWhenItReturns) {
  if (!host->hasSharedHandles()) GTEST_SKIP() << "this system has no legacy shared handles (IDXGIResource1)";
  const Pixels source = Pattern(6, 4);
  auto texture = host->texture(6, 4, source);
  // A second device in the same process plays the reading side; it shares nothing with the drawing
  // device but the handle.
  QuorTest::D3D11TestDevice compositor;
  ASSERT_TRUE(compositor.ok()) << compositor.error();
  for (bool with11_4 : {true, false}) {
    SCOPED_TRACE(with11_4 ? "11.4 fence" : "event query");
    // Copied into a string before SetEnv runs, because the pointer from getenv may not survive a
    // change to the environment.
    const char* was = std::getenv("QUOR_D3D11_NO_11_4");
    const std::string before = was ? was : "";
    QuorTest::SetEnv("QUOR_D3D11_NO_11_4", with11_4 ? "" : "1");  // the stand-in's switch
    // Created between the two SetEnv calls, so that the switch holds for this device only. The old
    // value is back before the first ASSERT, which could otherwise leave the test with the switch
    // still set.
    QuorTest::D3D11TestDevice device;
    QuorTest::SetEnv("QUOR_D3D11_NO_11_4", before);
    ASSERT_TRUE(device.ok()) << device.error();
    auto eye = device.texture(6, 4, source);
    Quor_DX11Texture descriptor;
    descriptor.texture = eye.get();
    auto backend = Quor::createBackendForTexture(descriptor);
    ASSERT_TRUE(backend);
    auto target = copy(*backend, eye.get(), 6, 4, 0.0f, 1.0f, 1.0f, 0.0f);
    ASSERT_TRUE(target->sharedInfo());
    auto opened = compositor.openShared(target->sharedInfo()->handle());
    Pixels expected;
    // The full bounds reverse the rows, so the expected image is source row 3 first, indices 18 to
    // 23, and row 0 last.
    for (int y = 3; y >= 0; --y) expected.insert(expected.end(), source.begin() + 6 * y, source.begin() + 6 * y + 6);
    // Nothing touches the drawing device's context between the copy and this read; a read through
    // that device first would hide a missing flush.
    EXPECT_EQ(compositor.read(opened.get()), expected);
  }
}

TEST_F(CopyPathTest, ASecondProcessSeesTheSamePixelsThroughTheSharedHandle) {
  if (!host->hasSharedHandles()) GTEST_SKIP() << "this system has no legacy shared handles (IDXGIResource1)";
  const Pixels source = Pattern(6, 4);
  auto texture = host->texture(6, 4, source);
  auto backend = backendOnHost();
  auto target = copy(*backend, texture.get(), 6, 4, 0.0f, 1.0f, 1.0f, 0.0f);
  ASSERT_TRUE(target->sharedInfo());
  const Pixels here = host->read(nativeOf(target));

  // target must outlive the child's work: a legacy shared handle is valid only while the texture
  // behind it exists.
  QuorTest::ChildProcess child("ReadSharedTexture", {std::to_string(target->sharedInfo()->handle())});
  // The time limits turn a child that hangs into a failed test instead of a stalled run.
  const auto line = child.readLine(std::chrono::seconds(20));
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(*line, "6x4 " + Join(here));
  EXPECT_EQ(child.wait(std::chrono::seconds(20)), 0);
}

TEST_F(CopyPathTest, RenderTexturesAreSharedUnlessAccessIsNone) {
  auto backend = backendOnHost();
  auto unshared = backend->createRenderTexture(4, 4, Quor::SharedTextureAccess::None);
  D3D11_TEXTURE2D_DESC desc{};
  nativeOf(unshared)->GetDesc(&desc);
  EXPECT_EQ(desc.MiscFlags & D3D11_RESOURCE_MISC_SHARED, 0u);
  EXPECT_FALSE(unshared->sharedInfo());
  EXPECT_EQ(desc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
  EXPECT_EQ(desc.BindFlags, static_cast<UINT>(D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET));

  const bool shareable = host->hasSharedHandles();
  for (auto access : {Quor::SharedTextureAccess::Read, Quor::SharedTextureAccess::Write,
                      Quor::SharedTextureAccess::ReadWrite}) {
    // Only the start of the message is compared, rfind at position 0 being a prefix test, so the
    // HRESULT itself may vary.
    if (!shareable) {
      // Wine: the texture is made, the shared handle is not to be had.
      EXPECT_EQ(ErrorText([&] { backend->createRenderTexture(4, 4, access); }).rfind("QueryInterface: HResult(", 0), 0u);
      continue;
    }
    auto shared = backend->createRenderTexture(4, 4, access);
    nativeOf(shared)->GetDesc(&desc);
    EXPECT_NE(desc.MiscFlags & D3D11_RESOURCE_MISC_SHARED, 0u);
    ASSERT_TRUE(shared->sharedInfo());
    EXPECT_NE(shared->sharedInfo()->handle(), 0u);
    // The 64-bit handle takes the first 8 bytes; the rest, up to 128, must be zero and not
    // leftover memory.
    for (int i = 8; i < 128; ++i) EXPECT_EQ(shared->sharedInfo()->bytes[i], 0) << i;
  }
  EXPECT_EQ(ErrorText([&] { backend->createRenderTexture(4, 4, static_cast<Quor::SharedTextureAccess>(4)); }),
            "Invalid Quor::SharedTextureAccess(4)");
}

TEST_F(CopyPathTest, AdapterIdComesFromTheDevicesAdapterAndUnknownIdsFallBack) {
  auto backend = backendOnHost();
  const Quor::AdapterId id = backend->getAdapterId();
  Quor::ComPtr<IDXGIDevice> dxgi;
  ASSERT_TRUE(SUCCEEDED(host->device.as(dxgi)));
  Quor::ComPtr<IDXGIAdapter> adapter;
  ASSERT_TRUE(SUCCEEDED(dxgi->GetAdapter(adapter.put())));
  DXGI_ADAPTER_DESC desc{};
  ASSERT_TRUE(SUCCEEDED(adapter->GetDesc(&desc)));
  EXPECT_EQ(id, (Quor::AdapterId{desc.AdapterLuid.LowPart, desc.AdapterLuid.HighPart}));

  // An id the backend reported itself must be found again, so no fallback message may appear. This
  // check has to precede the unknown id below, which logs one.
  auto own = Quor::createBackendForApi(id, Quor::kBackendFlagD3D11);
  EXPECT_EQ(own->getAdapterId(), id);
  EXPECT_EQ(QuorTest::LogCapture::instance().count("Adapter not found"), 0);

  // Both halves are shifted, so the id differs from this adapter's in each of them.
  const Quor::AdapterId unknown{id.LowPart + 77, id.HighPart + 5};
  auto fallback = Quor::createBackendForApi(unknown, Quor::kBackendFlagD3D11 | Quor::kBackendFlagOpenGL);
  ASSERT_TRUE(fallback);
  EXPECT_EQ(QuorTest::LogCapture::instance().count("Adapter not found: " + Quor::ToString(unknown), 'W'), 1);
  EXPECT_EQ(fallback->getAdapterId(), id);  // the default adapter, and a working device
  EXPECT_TRUE(fallback->createRenderTexture(2, 2, Quor::SharedTextureAccess::None));
  EXPECT_EQ(fallback->api().api, 0);
  EXPECT_EQ(fallback->api().variant, 2);
}

}  // namespace
