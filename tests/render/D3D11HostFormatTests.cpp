// The eye formats hosts hand over, through the compositor client's copy
// path: a host texture of each format (typed, and typeless where the family
// has a typeless form) drawn 1:1 into the 8-bit shared render texture, whose
// bytes the compositor composes unchanged (it samples them point-filtered at
// texel centres). The expected bytes are computed here from the format
// definitions, independently of the device's own decoding, so the software
// device and Wine's Direct3D 11 are held to the same table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "render/core/ICamera.h"
#include "render/core/IEntity.h"
#include "render/core/IRenderPass.h"
#include "render/core/IRenderTexture.h"
#include "render/core/QuadMesh.h"
#include "render/core/TextureDescriptors.h"
#include "tests/render/D3D11TestSupport.h"

namespace {

using QuorTest::D3DBackendTest;
using QuorTest::Pixels;

constexpr int kTexels = 4;  // one row of four texels

// Decoders written out from the format definitions.
double HalfValue(uint16_t h) {
  const int exponent = (h >> 10) & 31;
  const int mantissa = h & 1023;
  const double magnitude = exponent == 0 ? std::ldexp(mantissa / 1024.0, -14)
                                         : std::ldexp(1.0 + mantissa / 1024.0, exponent - 15);
  return (h & 0x8000) ? -magnitude : magnitude;
}

// An unsigned float of R11G11B10: 5 exponent bits (bias 15), then `bits`
// mantissa bits.
double PackedFloatValue(uint32_t value, int bits) {
  const int exponent = static_cast<int>(value >> bits) & 31;
  const double mantissa = (value & ((1u << bits) - 1)) / static_cast<double>(1u << bits);
  return exponent == 0 ? std::ldexp(mantissa, -14) : std::ldexp(1.0 + mantissa, exponent - 15);
}

// Truncating encoders: the expected values come from the stored bits, so
// their rounding does not matter.
uint16_t HalfBits(float v) {
  if (v == 0.0f) return 0;
  uint16_t sign = v < 0 ? 0x8000 : 0;
  int exponent;
  const double m = std::frexp(std::fabs(v), &exponent);  // 0.5 <= m < 1
  return static_cast<uint16_t>(sign | (exponent - 1 + 15) << 10 | static_cast<int>((m * 2.0 - 1.0) * 1024.0));
}

uint32_t PackedFloatBits(float v, int bits) {
  if (!(v > 0.0f)) return 0;
  int exponent;
  const double m = std::frexp(v, &exponent);
  return static_cast<uint32_t>(exponent - 1 + 15) << bits | static_cast<uint32_t>((m * 2.0 - 1.0) * (1u << bits));
}

uint8_t Unorm8(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= 1.0) return 255;
  return static_cast<uint8_t>(std::floor(v * 255.0 + 0.5));
}

double SrgbToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// Channel values of the four texels, picked away from the halfway points of
// the 8-bit result; the third texel has one above 1 and one below 0.
constexpr float kValues[kTexels][4] = {
    {0.0f, 0.25f, 0.52f, 1.0f},
    {1.0f, 0.75f, 0.12f, 0.6f},
    {2.5f, -0.5f, 0.333f, 1.0f},
    {0.05f, 0.91f, 0.66f, 0.2f},
};

struct Row {
  std::string name;
  DXGI_FORMAT storage;
  UINT texelBytes;
  std::vector<uint8_t> texels;
  uint8_t expected[kTexels][4];  // RGBA bytes of the shared texture
};

template <typename T>
void Put(std::vector<uint8_t>& bytes, T value) {
  const size_t at = bytes.size();
  bytes.resize(at + sizeof(T));
  std::memcpy(bytes.data() + at, &value, sizeof(T));
}

// Each format family, with the typed row and the typeless one.
std::vector<Row> Rows() {
  std::vector<Row> rows;
  auto add = [&](const std::string& name, DXGI_FORMAT typed, DXGI_FORMAT typeless, UINT texelBytes, auto encode) {
    Row row{name, typed, texelBytes, {}, {}};
    for (int i = 0; i < kTexels; ++i) encode(row.texels, row.expected[i], kValues[i]);
    rows.push_back(row);
    if (typeless != DXGI_FORMAT_UNKNOWN) {
      row.name += " (typeless)";
      row.storage = typeless;
      rows.push_back(row);
    }
  };
  add("R16G16B16A16_FLOAT", DXGI_FORMAT_R16G16B16A16_FLOAT, DXGI_FORMAT_UNKNOWN, 8,
      [](std::vector<uint8_t>& b, uint8_t* e, const float* v) {
        for (int c = 0; c < 4; ++c) {
          const uint16_t h = HalfBits(v[c]);
          Put(b, h);
          e[c] = Unorm8(HalfValue(h));
        }
      });
  // The typeless form is viewed as UNORM: the same bytes as 16-bit fractions.
  add("R16G16B16A16_UNORM", DXGI_FORMAT_R16G16B16A16_UNORM, DXGI_FORMAT_R16G16B16A16_TYPELESS, 8,
      [](std::vector<uint8_t>& b, uint8_t* e, const float* v) {
        for (int c = 0; c < 4; ++c) {
          const double clamped = v[c] < 0 ? 0.0 : v[c] > 1 ? 1.0 : v[c];
          const auto u = static_cast<uint16_t>(clamped * 65535.0);
          Put(b, u);
          e[c] = Unorm8(u / 65535.0);
        }
      });
  add("R10G10B10A2_UNORM", DXGI_FORMAT_R10G10B10A2_UNORM, DXGI_FORMAT_R10G10B10A2_TYPELESS, 4,
      [](std::vector<uint8_t>& b, uint8_t* e, const float* v) {
        uint32_t bits = 0;
        for (int c = 0; c < 4; ++c) {
          const uint32_t max = c == 3 ? 3 : 1023;
          const double clamped = v[c] < 0 ? 0.0 : v[c] > 1 ? 1.0 : v[c];
          const auto u = static_cast<uint32_t>(clamped * max);
          bits |= u << (10 * c);
          e[c] = Unorm8(static_cast<double>(u) / max);
        }
        Put(b, bits);
      });
  add("R11G11B10_FLOAT", DXGI_FORMAT_R11G11B10_FLOAT, DXGI_FORMAT_UNKNOWN, 4,
      [](std::vector<uint8_t>& b, uint8_t* e, const float* v) {
        const uint32_t r = PackedFloatBits(v[0], 6), g = PackedFloatBits(v[1], 6), bl = PackedFloatBits(v[2], 5);
        Put(b, r | g << 11 | bl << 22);
        e[0] = Unorm8(PackedFloatValue(r, 6));
        e[1] = Unorm8(PackedFloatValue(g, 6));
        e[2] = Unorm8(PackedFloatValue(bl, 5));
        e[3] = 255;
      });
  add("R32G32B32A32_FLOAT", DXGI_FORMAT_R32G32B32A32_FLOAT, DXGI_FORMAT_R32G32B32A32_TYPELESS, 16,
      [](std::vector<uint8_t>& b, uint8_t* e, const float* v) {
        for (int c = 0; c < 4; ++c) {
          Put(b, v[c]);
          e[c] = Unorm8(v[c]);
        }
      });
  add("R32G32B32_FLOAT", DXGI_FORMAT_R32G32B32_FLOAT, DXGI_FORMAT_R32G32B32_TYPELESS, 12,
      [](std::vector<uint8_t>& b, uint8_t* e, const float* v) {
        for (int c = 0; c < 3; ++c) {
          Put(b, v[c]);
          e[c] = Unorm8(v[c]);
        }
        e[3] = 255;
      });
  add("R32G32_FLOAT", DXGI_FORMAT_R32G32_FLOAT, DXGI_FORMAT_R32G32_TYPELESS, 8,
      [](std::vector<uint8_t>& b, uint8_t* e, const float* v) {
        for (int c = 0; c < 2; ++c) {
          Put(b, v[c]);
          e[c] = Unorm8(v[c]);
        }
        e[2] = 0;
        e[3] = 255;
      });
  // Viewed as R32_FLOAT_X8X24_TYPELESS: the float, then 32 bits unread.
  add("R32G8X24", DXGI_FORMAT_UNKNOWN, DXGI_FORMAT_R32G8X24_TYPELESS, 8,
      [](std::vector<uint8_t>& b, uint8_t* e, const float* v) {
        Put(b, v[0]);
        Put(b, uint32_t{0xA5A5A5A5u});
        e[0] = Unorm8(v[0]);
        e[1] = e[2] = 0;
        e[3] = 255;
      });
  auto bytes8 = [](bool bgra) {
    return [bgra](std::vector<uint8_t>& b, uint8_t* e, const float* v) {
      uint8_t rgba[4];
      for (int c = 0; c < 4; ++c) rgba[c] = Unorm8(v[c]);
      const uint8_t stored[4] = {rgba[bgra ? 2 : 0], rgba[1], rgba[bgra ? 0 : 2], rgba[3]};
      b.insert(b.end(), stored, stored + 4);
      // An sRGB eye holds display values, as an 8-bit UNORM eye of the same
      // scene does: the shared texture must get its bytes unchanged.
      std::memcpy(e, rgba, 4);
    };
  };
  add("R8G8B8A8_UNORM", DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_TYPELESS, 4, bytes8(false));
  add("B8G8R8A8_UNORM", DXGI_FORMAT_B8G8R8A8_UNORM, DXGI_FORMAT_B8G8R8A8_TYPELESS, 4, bytes8(true));
  add("R8G8B8A8_UNORM_SRGB", DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, DXGI_FORMAT_UNKNOWN, 4, bytes8(false));
  add("B8G8R8A8_UNORM_SRGB", DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, DXGI_FORMAT_UNKNOWN, 4, bytes8(true));
  rows.erase(std::remove_if(rows.begin(), rows.end(), [](const Row& r) { return r.storage == DXGI_FORMAT_UNKNOWN; }),
             rows.end());
  return rows;
}

std::string Bytes(uint32_t pixel) {
  char text[16];
  std::snprintf(text, sizeof text, "%3u %3u %3u %3u", pixel & 255, (pixel >> 8) & 255, (pixel >> 16) & 255,
                pixel >> 24);
  return text;
}

struct HostFormatTest : D3DBackendTest {
  // The compositor client's copy of one eye: a quad over the whole texture,
  // drawn into a new shared (where the system shares) render texture.
  Pixels copy(Quor::IRenderingBackend& backend, ID3D11Texture2D* source) {
    const auto access = host->hasSharedHandles() ? Quor::SharedTextureAccess::Write : Quor::SharedTextureAccess::None;
    return host->read(nativeOf(QuorTest::CopyAsTheClient(backend, source, kTexels, 1, 0.0f, 1.0f, 1.0f, 0.0f, access)));
  }
};

TEST_F(HostFormatTest, EveryHostEyeFormatArrivesAsItsEightBitValues) {
  auto backend = backendOnHost();
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = kTexels;
    desc.Height = 1;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = row.storage;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    ASSERT_EQ(row.texels.size(), size_t{kTexels} * row.texelBytes);
    D3D11_SUBRESOURCE_DATA initial{row.texels.data(), kTexels * row.texelBytes, 0};
    Quor::ComPtr<ID3D11Texture2D> texture;
    ASSERT_EQ(host->device->CreateTexture2D(&desc, &initial, texture.put()), S_OK);
    const Pixels out = copy(*backend, texture.get());
    ASSERT_EQ(out.size(), size_t{kTexels});
    std::string got, expected;
    bool allNear = true;
    for (int i = 0; i < kTexels; ++i) {
      const uint8_t* e = row.expected[i];
      const uint32_t want = QuorTest::Rgba(e[0], e[1], e[2], e[3]);
      allNear = allNear && QuorTest::Near(out[i], want);
      got += " | " + Bytes(out[i]);
      expected += " | " + Bytes(want);
    }
    // One line per format, for the table of what each system shows.
    std::printf("%-32s%s\n", row.name.c_str(), got.c_str());
    EXPECT_TRUE(allNear) << "got     " << got << "\nexpected" << expected;
  }
}

// What sampling an sRGB view would give (the curve's decoding of the stored
// byte): the shared texture must not hold that, which an 8-bit UNORM eye of
// the same scene shows far brighter.
TEST_F(HostFormatTest, AnSrgbEyeKeepsTheBytesOfTheSameSceneInAnUnormEye) {
  auto backend = backendOnHost();
  const Pixels scene = {QuorTest::Rgba(128, 64, 200, 255), QuorTest::Rgba(10, 250, 188, 255),
                        QuorTest::Rgba(30, 90, 160, 128), QuorTest::Rgba(255, 0, 1, 255)};
  auto unorm = host->texture(kTexels, 1, scene, DXGI_FORMAT_R8G8B8A8_UNORM);
  auto srgb = host->texture(kTexels, 1, scene, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB);
  const Pixels fromUnorm = copy(*backend, unorm.get());
  const Pixels fromSrgb = copy(*backend, srgb.get());
  ASSERT_EQ(fromSrgb.size(), scene.size());
  for (size_t i = 0; i < scene.size(); ++i) {
    EXPECT_TRUE(QuorTest::Near(fromSrgb[i], fromUnorm[i])) << i << ": " << Bytes(fromSrgb[i]) << " against "
                                                           << Bytes(fromUnorm[i]);
    const auto linear = Unorm8(SrgbToLinear(((scene[i] & 255) / 255.0)));
    if ((scene[i] & 255) > 16 && (scene[i] & 255) < 250) {
      EXPECT_GT((fromSrgb[i] & 255), linear + 8u) << i;
    }
  }
}

}  // namespace
