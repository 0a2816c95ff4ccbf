// Textures shared between processes through their legacy shared handles:
// real second processes, the documented memory layout, bad headers, and the
// names left (or not) in /dev/shm.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "D3D11TestSupport.h"
#include "tests/support/ChildProcess.h"

namespace {

using namespace QuorD3D11Test;
using namespace std::chrono_literals;

constexpr UINT kWidth = 64, kHeight = 32;

std::string ShmName(std::uint32_t handle) {
  char name[32];
  std::snprintf(name, sizeof name, "quor.d3d11.%08X", handle);
  return name;
}

bool ShmExists(std::uint32_t handle) { return access(("/dev/shm/" + ShmName(handle)).c_str(), F_OK) == 0; }

std::uint32_t HandleValue(HANDLE handle) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle)); }

HANDLE AsHandle(std::uint32_t value) { return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(value)); }

ComPtr<ID3D11Texture2D> CreateShared(ID3D11Device* device, std::uint32_t* handle, UINT width = kWidth,
                                     UINT height = kHeight) {
  const D3D11_TEXTURE2D_DESC desc =
      TextureDesc(width, height, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET,
                  D3D11_RESOURCE_MISC_SHARED);
  ComPtr<ID3D11Texture2D> texture;
  EXPECT_EQ(device->CreateTexture2D(&desc, nullptr, texture.put()), S_OK);
  ComPtr<IDXGIResource1> resource;
  EXPECT_EQ(texture->QueryInterface(IID_PPV_ARGS(resource.put())), S_OK);
  HANDLE shared = nullptr;
  EXPECT_EQ(resource->GetSharedHandle(&shared), S_OK);
  *handle = HandleValue(shared);
  return texture;
}

// The child: opens the parent's texture, checks the parent's texels, writes
// its own into the lower half and flushes.
QUOR_TEST_CHILD(OpenSharedAndWrite) {
  const std::uint32_t handle = static_cast<std::uint32_t>(std::stoul(args.at(0), nullptr, 16));
  DeviceAndContext d;
  if (D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, d.device.put(),
                        nullptr, d.context.put()) != S_OK) {
    return 10;
  }
  ComPtr<ID3D11Device1> device1;
  if (d.device->QueryInterface(IID_PPV_ARGS(device1.put())) != S_OK) return 11;
  ComPtr<ID3D11Texture2D> texture;
  // OpenSharedResource1 takes NT handles only.
  if (device1->OpenSharedResource1(AsHandle(handle), IID_PPV_ARGS(texture.put())) != E_INVALIDARG || texture) return 16;
  if (device1->OpenSharedResource(AsHandle(handle), IID_PPV_ARGS(texture.put())) != S_OK) return 12;
  D3D11_TEXTURE2D_DESC desc;
  texture->GetDesc(&desc);
  if (desc.Width != kWidth || desc.Height != kHeight || desc.Format != DXGI_FORMAT_R8G8B8A8_UNORM ||
      !(desc.MiscFlags & D3D11_RESOURCE_MISC_SHARED)) {
    return 13;
  }
  if (ReadBack(d.device.get(), d.context.get(), texture.get(), kWidth * 4, kHeight) != Pattern(kWidth * kHeight * 4, 1)) {
    return 14;
  }
  const std::vector<std::uint8_t> lower = Pattern(kWidth * 4 * (kHeight / 2), 77);
  const D3D11_BOX box{0, kHeight / 2, 0, kWidth, kHeight, 1};
  d.context->UpdateSubresource(texture.get(), 0, &box, lower.data(), kWidth * 4, 0);
  d.context->Flush();
  QuorTest::ChildSay("written");
  return QuorTest::ChildHear(10s) == std::optional<std::string>("bye") ? 0 : 15;
}

TEST(SharedTexture, WrittenInOneProcessReadInAnotherAndGoneWhenBothClose) {
  DeviceAndContext d;
  CreateDevice(d);
  std::uint32_t handle = 0;
  ComPtr<ID3D11Texture2D> texture = CreateShared(d.device.get(), &handle);
  ASSERT_NE(handle, 0u);
  EXPECT_TRUE(ShmExists(handle));
  const std::vector<std::uint8_t> upper = Pattern(kWidth * kHeight * 4, 1);
  d.context->UpdateSubresource(texture.get(), 0, nullptr, upper.data(), kWidth * 4, 0);
  d.context->Flush();

  char hex[16];
  std::snprintf(hex, sizeof hex, "%X", handle);
  QuorTest::ChildProcess child("OpenSharedAndWrite", {hex});
  ASSERT_EQ(child.readLine(10s), std::optional<std::string>("written"));
  std::vector<std::uint8_t> expected = upper;
  const std::vector<std::uint8_t> lower = Pattern(kWidth * 4 * (kHeight / 2), 77);
  std::memcpy(expected.data() + kWidth * 4 * (kHeight / 2), lower.data(), lower.size());
  EXPECT_EQ(ReadBack(d.device.get(), d.context.get(), texture.get(), kWidth * 4, kHeight), expected);
  child.writeLine("bye");
  EXPECT_EQ(child.wait(10s), 0);

  EXPECT_TRUE(ShmExists(handle)) << "this process still holds it";
  texture.reset();
  EXPECT_FALSE(ShmExists(handle));
  ComPtr<ID3D11Texture2D> reopened;
  EXPECT_EQ(d.device->OpenSharedResource(AsHandle(handle), IID_PPV_ARGS(reopened.put())), E_INVALIDARG);
}

TEST(SharedTexture, HandlesThatNameNothingAreRefused) {
  DeviceAndContext d;
  CreateDevice(d);
  ComPtr<ID3D11Texture2D> texture;
  EXPECT_EQ(d.device->OpenSharedResource(nullptr, IID_PPV_ARGS(texture.put())), E_INVALIDARG);
  EXPECT_EQ(d.device->OpenSharedResource(AsHandle(0x40000000u), IID_PPV_ARGS(texture.put())), E_INVALIDARG);
  EXPECT_EQ(d.device->OpenSharedResource(reinterpret_cast<HANDLE>(std::uintptr_t{1} << 40), IID_PPV_ARGS(texture.put())),
            E_INVALIDARG);
  EXPECT_EQ(d.device->OpenSharedResource(AsHandle(0x40000000u), IID_PPV_ARGS(texture.put())), E_INVALIDARG);
  EXPECT_FALSE(texture);
  // A texture that is not shared has no handle.
  const D3D11_TEXTURE2D_DESC desc = TextureDesc(4, 4);
  ComPtr<ID3D11Texture2D> plain;
  ASSERT_EQ(d.device->CreateTexture2D(&desc, nullptr, plain.put()), S_OK);
  ComPtr<IDXGIResource> resource;
  ASSERT_EQ(plain->QueryInterface(IID_PPV_ARGS(resource.put())), S_OK);
  HANDLE shared = AsHandle(5);
  EXPECT_EQ(resource->GetSharedHandle(&shared), E_INVALIDARG);
  EXPECT_EQ(shared, nullptr);
}

// A surface written by hand from the documented layout, held the way every
// holder holds one (a shared flock on an open descriptor).
class HandMadeSurface {
 public:
  HandMadeSurface(std::uint32_t handle, const std::vector<std::uint8_t>& bytes) : name_("/" + ShmName(handle)) {
    fd_ = shm_open(name_.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    EXPECT_EQ(flock(fd_, LOCK_SH), 0);
  }
  ~HandMadeSurface() {
    close(fd_);
    shm_unlink(name_.c_str());
  }

 private:
  std::string name_;
  int fd_ = -1;
};

constexpr std::uint32_t kMagic = 0x54443351;  // "Q3DT"

// The 64-byte header. Two buffers of rows follow it, the second at the
// first's size rounded up to 64 bytes; `front` names the one holders read.
std::vector<std::uint8_t> Header(std::uint32_t magic, std::uint32_t width, std::uint32_t height, std::uint32_t format,
                                 std::uint32_t pitch, std::uint64_t dataSize, std::uint32_t version = 2,
                                 std::uint32_t buffers = 2, std::uint32_t front = 0) {
  std::vector<std::uint8_t> header(64, 0);
  const std::uint32_t fields[] = {magic, width, height, format, pitch, version, 64, D3D11_BIND_SHADER_RESOURCE};
  std::memcpy(header.data(), fields, sizeof fields);
  std::memcpy(header.data() + 32, &dataSize, 8);
  const std::uint32_t buffering[] = {front, buffers};
  std::memcpy(header.data() + 48, buffering, sizeof buffering);
  return header;
}

std::size_t Stride(std::size_t dataSize) { return (dataSize + 63) / 64 * 64; }

TEST(SharedTexture, TheDocumentedLayoutOpensAndBadHeadersAreRefused) {
  DeviceAndContext d;
  CreateDevice(d);
  constexpr std::uint32_t W = 4, H = 2, Pitch = 20;  // padded rows
  const std::uint32_t handle = 0x4D000000u | static_cast<std::uint32_t>(getpid() & 0xFFFFFC);
  // Holders read the buffer the header names as the front, whichever it is.
  for (std::uint32_t front : {0u, 1u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(front);
    std::vector<std::uint8_t> bytes =
        Header(kMagic, W, H, DXGI_FORMAT_R8G8B8A8_UNORM, Pitch, Pitch * H, 2, 2, front);
    const std::vector<std::uint8_t> rows = Pattern(Pitch * H, 9), other = Pattern(Pitch * H, 200);
    bytes.resize(64 + 2 * Stride(Pitch * H), 0);
    std::memcpy(bytes.data() + 64 + (front & 1) * Stride(Pitch * H), rows.data(), rows.size());
    std::memcpy(bytes.data() + 64 + (~front & 1) * Stride(Pitch * H), other.data(), other.size());
    bytes.resize(64 + Stride(Pitch * H) + Pitch * H);  // the last buffer need not be padded
    HandMadeSurface surface(handle, bytes);
    ComPtr<ID3D11Texture2D> texture;
    ASSERT_EQ(d.device->OpenSharedResource(AsHandle(handle), IID_PPV_ARGS(texture.put())), S_OK);
    std::vector<std::uint8_t> expected;
    for (std::uint32_t y = 0; y < H; ++y) expected.insert(expected.end(), &rows[y * Pitch], &rows[y * Pitch + W * 4]);
    EXPECT_EQ(ReadBack(d.device.get(), d.context.get(), texture.get(), W * 4, H), expected);
  }
  const auto withRows = [](std::vector<std::uint8_t> header, std::size_t bytes) {
    header.resize(header.size() + bytes, 0);
    return header;
  };
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } bad[] = {
      {"shorter than a header", std::vector<std::uint8_t>(10, 0x51)},
      {"wrong magic", withRows(Header(kMagic + 1, W, H, DXGI_FORMAT_R8G8B8A8_UNORM, 16, 32), 96)},
      {"zero width", withRows(Header(kMagic, 0, H, DXGI_FORMAT_R8G8B8A8_UNORM, 16, 32), 96)},
      {"unknown format", withRows(Header(kMagic, W, H, 0x7777, 16, 32), 96)},
      {"row pitch below a row", withRows(Header(kMagic, W, H, DXGI_FORMAT_R8G8B8A8_UNORM, 15, 30), 96)},
      {"rows past the end", Header(kMagic, W, H, DXGI_FORMAT_R8G8B8A8_UNORM, 16, 32)},  // header only
      {"second buffer past the end", withRows(Header(kMagic, W, H, DXGI_FORMAT_R8G8B8A8_UNORM, 16, 32), 95)},
      {"size that disagrees", withRows(Header(kMagic, W, H, DXGI_FORMAT_R8G8B8A8_UNORM, 16, 1u << 30), 96)},
      {"the single-buffered version 1", withRows(Header(kMagic, W, H, DXGI_FORMAT_R8G8B8A8_UNORM, 16, 32, 1, 0), 96)},
      {"one buffer", withRows(Header(kMagic, W, H, DXGI_FORMAT_R8G8B8A8_UNORM, 16, 32, 2, 1), 96)},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.what);
    HandMadeSurface surface(handle, c.bytes);
    ComPtr<ID3D11Texture2D> texture;
    EXPECT_EQ(d.device->OpenSharedResource(AsHandle(handle), IID_PPV_ARGS(texture.put())), E_INVALIDARG);
    EXPECT_FALSE(texture);
  }
}

// Each flush publishes a whole image: a write that changes part of the
// texture after a flush keeps the rest as last published, whoever published
// it, at a size one core copies and at an eye's size, which the device's
// threads copy in bands.
TEST(SharedTexture, APartialWriteAfterAFlushKeepsWhatWasLastPublished) {
  for (const UINT size : {8u, 1024u}) {
    SCOPED_TRACE(size);
    DeviceAndContext first, second, reader;
    CreateDevice(first);
    CreateDevice(second);
    CreateDevice(reader);
    std::uint32_t handle = 0;
    ComPtr<ID3D11Texture2D> texture = CreateShared(first.device.get(), &handle, size, size);
    ComPtr<ID3D11Texture2D> other, read;
    ASSERT_EQ(second.device->OpenSharedResource(AsHandle(handle), IID_PPV_ARGS(other.put())), S_OK);
    ASSERT_EQ(reader.device->OpenSharedResource(AsHandle(handle), IID_PPV_ARGS(read.put())), S_OK);
    const UINT pitch = size * 4;
    std::vector<std::uint8_t> expected = Pattern(std::size_t{pitch} * size, 3);
    first.context->UpdateSubresource(texture.get(), 0, nullptr, expected.data(), pitch, 0);
    first.context->Flush();
    // Rows 1 and 2 of the first device, then the last row of the second,
    // then the last but one of the first again: each flushed by its writer.
    const struct {
      DeviceAndContext* writer;
      ID3D11Texture2D* target;
      UINT row;
      std::uint8_t seed;
    } writes[] = {{&first, texture.get(), 1, 40}, {&first, texture.get(), 2, 41},
                  {&second, other.get(), size - 1, 50}, {&first, texture.get(), size - 2, 60}};
    for (const auto& w : writes) {
      const std::vector<std::uint8_t> row = Pattern(pitch, w.seed);
      const D3D11_BOX box{0, w.row, 0, size, w.row + 1, 1};
      w.writer->context->UpdateSubresource(w.target, 0, &box, row.data(), pitch, 0);
      ASSERT_NE(ReadBack(reader.device.get(), reader.context.get(), read.get(), pitch, size), [&] {
        std::vector<std::uint8_t> next = expected;
        std::memcpy(next.data() + std::size_t{w.row} * pitch, row.data(), pitch);
        return next;
      }()) << "row " << w.row << " seen before its flush";
      w.writer->context->Flush();
      std::memcpy(expected.data() + std::size_t{w.row} * pitch, row.data(), pitch);
      ASSERT_EQ(ReadBack(reader.device.get(), reader.context.get(), read.get(), pitch, size), expected)
          << "after row " << w.row;
    }
    EXPECT_EQ(ReadBack(first.device.get(), first.context.get(), texture.get(), pitch, size), expected);
    EXPECT_EQ(ReadBack(second.device.get(), second.context.get(), other.get(), pitch, size), expected);
  }
}

// Two texture objects of one surface on one device write in turn before a
// flush, as one resource would take both writes: the second's first write
// joins the first's in the back buffer instead of copying the front over them.
TEST(SharedTexture, TwoObjectsOfOneSurfaceKeepEachOthersUnflushedWrites) {
  DeviceAndContext writer, reader;
  CreateDevice(writer);
  CreateDevice(reader);
  std::uint32_t handle = 0;
  ComPtr<ID3D11Texture2D> texture = CreateShared(writer.device.get(), &handle);
  ComPtr<ID3D11Texture2D> again, read;
  ASSERT_EQ(writer.device->OpenSharedResource(AsHandle(handle), IID_PPV_ARGS(again.put())), S_OK);
  ASSERT_EQ(reader.device->OpenSharedResource(AsHandle(handle), IID_PPV_ARGS(read.put())), S_OK);
  constexpr UINT kPitch = kWidth * 4;
  std::vector<std::uint8_t> expected = Pattern(kPitch * kHeight, 1);
  writer.context->UpdateSubresource(texture.get(), 0, nullptr, expected.data(), kPitch, 0);
  writer.context->Flush();
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    ID3D11Texture2D* order[] = {frame == 0 ? texture.get() : again.get(), frame == 0 ? again.get() : texture.get()};
    for (UINT i = 0; i < 2; ++i) {
      const std::vector<std::uint8_t> row = Pattern(kPitch, static_cast<std::uint8_t>(90 + 10 * frame + i));
      const UINT y = 3 + 4 * static_cast<UINT>(frame) + i;
      const D3D11_BOX box{0, y, 0, kWidth, y + 1, 1};
      writer.context->UpdateSubresource(order[i], 0, &box, row.data(), kPitch, 0);
      std::memcpy(expected.data() + std::size_t{y} * kPitch, row.data(), kPitch);
    }
    writer.context->Flush();
    EXPECT_EQ(ReadBack(reader.device.get(), reader.context.get(), read.get(), kPitch, kHeight), expected);
  }
}

// The child: keeps flipping the width in the header of the surface named by
// its argument between the good value and one its rows have no room for,
// like a damaged or hostile peer, until it is killed.
QUOR_TEST_CHILD(FlipHeaderWidth) {
  const std::uint32_t handle = static_cast<std::uint32_t>(std::stoul(args.at(0), nullptr, 16));
  const int fd = shm_open(("/" + ShmName(handle)).c_str(), O_RDWR, 0);
  if (fd < 0) return 10;
  void* mapping = mmap(nullptr, 64, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (mapping == MAP_FAILED) return 11;
  auto* width = static_cast<volatile std::uint32_t*>(mapping) + 1;
  QuorTest::ChildSay("flipping");
  for (;;) {
    *width = 4;
    *width = 64;
  }
}

// What an open accepts is what it uses: a header that changes after it was
// checked never gives a texture wider than its rows.
TEST(SharedTexture, AHeaderChangedWhileItIsOpenedIsUsedAsChecked) {
  DeviceAndContext d;
  CreateDevice(d);
  constexpr std::uint32_t W = 4, H = 2, Pitch = 16;
  const std::uint32_t handle = 0x4E000000u | static_cast<std::uint32_t>(getpid() & 0xFFFFFC);
  std::vector<std::uint8_t> bytes = Header(kMagic, W, H, DXGI_FORMAT_R8G8B8A8_UNORM, Pitch, Pitch * H);
  bytes.resize(bytes.size() + 2 * Stride(Pitch * H), 0);
  HandMadeSurface surface(handle, bytes);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%X", handle);
  QuorTest::ChildProcess child("FlipHeaderWidth", {hex});
  ASSERT_EQ(child.readLine(10s), std::optional<std::string>("flipping"));
  int opened = 0;
  for (int i = 0; i < 3000; ++i) {
    ComPtr<ID3D11Texture2D> texture;
    const HRESULT hr = d.device->OpenSharedResource(AsHandle(handle), IID_PPV_ARGS(texture.put()));
    if (hr == E_INVALIDARG) continue;
    ASSERT_EQ(hr, S_OK);
    D3D11_TEXTURE2D_DESC desc;
    texture->GetDesc(&desc);
    ASSERT_EQ(desc.Width, W) << "open " << i << " checked one header and used another";
    ++opened;
  }
  EXPECT_GT(opened, 0);
}

QUOR_TEST_CHILD(CreateSharedAndHang) {
  DeviceAndContext d;
  if (D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, d.device.put(),
                        nullptr, d.context.put()) != S_OK) {
    return 10;
  }
  std::uint32_t handle = 0;
  ComPtr<ID3D11Texture2D> texture = CreateShared(d.device.get(), &handle);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%X", handle);
  QuorTest::ChildSay(hex);
  QuorTest::ChildHear(60s);  // until the parent kills it
  return 0;
}

TEST(SharedTexture, AKilledLastHolderLeavesNothingBehindOnceTheNextTextureIsMade) {
  std::uint32_t handle = 0;
  {
    QuorTest::ChildProcess child("CreateSharedAndHang");
    const auto line = child.readLine(10s);
    ASSERT_TRUE(line);
    handle = static_cast<std::uint32_t>(std::stoul(*line, nullptr, 16));
    ASSERT_TRUE(ShmExists(handle));
  }  // killed here
  DeviceAndContext d;
  CreateDevice(d);
  ComPtr<ID3D11Texture2D> texture;
  EXPECT_EQ(d.device->OpenSharedResource(AsHandle(handle), IID_PPV_ARGS(texture.put())), E_INVALIDARG)
      << "nobody holds it any more";
  EXPECT_FALSE(ShmExists(handle)) << "the open reclaimed it";

  {
    QuorTest::ChildProcess child("CreateSharedAndHang");
    const auto line = child.readLine(10s);
    ASSERT_TRUE(line);
    handle = static_cast<std::uint32_t>(std::stoul(*line, nullptr, 16));
  }
  // (Another test process creating a texture now may sweep it first; either
  // way it must be gone once this process has made one.)
  std::uint32_t mine = 0;
  ComPtr<ID3D11Texture2D> fresh = CreateShared(d.device.get(), &mine);
  EXPECT_FALSE(ShmExists(handle)) << "creating a texture sweeps orphans";
  EXPECT_TRUE(ShmExists(mine));
}

}  // namespace
