/*
 * Describes the DXGI formats this device handles and converts float colours into their texel
 * bytes. A constant list of rows is expanded once into a table indexed by format number, and
 * FindFormat is the way into it; the size helpers, the view check and the colour encoder all work
 * from the entries it returns. The vertex and index format checks stand apart and use lists of
 * their own. All state is constant after the first lookup.
 */
#include "Formats.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace QuorD3D11 {
namespace {

// Sizes are per block: a block is one texel when blockSize is 1 and 4 by 4 texels when it is 4.
// The family names the typeless format that related formats share, or the format itself where
// there is none.
struct Row {
  DXGI_FORMAT format;
  std::uint32_t blockBytes;
  std::uint32_t blockSize;
  DXGI_FORMAT family;
  bool typeless;
  bool shaderResource;
  bool renderTarget;
};

// A row marked as a render target needs a case in EncodeColour, which now covers each of them.
// blockBytes must not be 0, because FindFormat takes that for an absent format.
constexpr Row kFormats[] = {
    {DXGI_FORMAT_R32G32B32A32_TYPELESS, 16, 1, DXGI_FORMAT_R32G32B32A32_TYPELESS, true, false, false},
    {DXGI_FORMAT_R32G32B32A32_FLOAT, 16, 1, DXGI_FORMAT_R32G32B32A32_TYPELESS, false, true, true},
    {DXGI_FORMAT_R32G32B32A32_UINT, 16, 1, DXGI_FORMAT_R32G32B32A32_TYPELESS, false, true, true},
    {DXGI_FORMAT_R32G32B32A32_SINT, 16, 1, DXGI_FORMAT_R32G32B32A32_TYPELESS, false, true, true},
    {DXGI_FORMAT_R32G32B32_TYPELESS, 12, 1, DXGI_FORMAT_R32G32B32_TYPELESS, true, false, false},
    {DXGI_FORMAT_R32G32B32_FLOAT, 12, 1, DXGI_FORMAT_R32G32B32_TYPELESS, false, true, false},
    {DXGI_FORMAT_R32G32B32_UINT, 12, 1, DXGI_FORMAT_R32G32B32_TYPELESS, false, true, false},
    {DXGI_FORMAT_R32G32B32_SINT, 12, 1, DXGI_FORMAT_R32G32B32_TYPELESS, false, true, false},
    {DXGI_FORMAT_R16G16B16A16_TYPELESS, 8, 1, DXGI_FORMAT_R16G16B16A16_TYPELESS, true, false, false},
    {DXGI_FORMAT_R16G16B16A16_FLOAT, 8, 1, DXGI_FORMAT_R16G16B16A16_TYPELESS, false, true, true},
    {DXGI_FORMAT_R16G16B16A16_UNORM, 8, 1, DXGI_FORMAT_R16G16B16A16_TYPELESS, false, true, true},
    {DXGI_FORMAT_R16G16B16A16_UINT, 8, 1, DXGI_FORMAT_R16G16B16A16_TYPELESS, false, true, true},
    {DXGI_FORMAT_R16G16B16A16_SNORM, 8, 1, DXGI_FORMAT_R16G16B16A16_TYPELESS, false, true, true},
    {DXGI_FORMAT_R16G16B16A16_SINT, 8, 1, DXGI_FORMAT_R16G16B16A16_TYPELESS, false, true, true},
    {DXGI_FORMAT_R32G32_TYPELESS, 8, 1, DXGI_FORMAT_R32G32_TYPELESS, true, false, false},
    {DXGI_FORMAT_R32G32_FLOAT, 8, 1, DXGI_FORMAT_R32G32_TYPELESS, false, true, true},
    {DXGI_FORMAT_R32G32_UINT, 8, 1, DXGI_FORMAT_R32G32_TYPELESS, false, true, true},
    {DXGI_FORMAT_R32G32_SINT, 8, 1, DXGI_FORMAT_R32G32_TYPELESS, false, true, true},
    {DXGI_FORMAT_R32G8X24_TYPELESS, 8, 1, DXGI_FORMAT_R32G8X24_TYPELESS, true, false, false},
    {DXGI_FORMAT_D32_FLOAT_S8X24_UINT, 8, 1, DXGI_FORMAT_R32G8X24_TYPELESS, false, false, false},
    {DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS, 8, 1, DXGI_FORMAT_R32G8X24_TYPELESS, false, true, false},
    {DXGI_FORMAT_X32_TYPELESS_G8X24_UINT, 8, 1, DXGI_FORMAT_R32G8X24_TYPELESS, false, true, false},
    {DXGI_FORMAT_R10G10B10A2_TYPELESS, 4, 1, DXGI_FORMAT_R10G10B10A2_TYPELESS, true, false, false},
    {DXGI_FORMAT_R10G10B10A2_UNORM, 4, 1, DXGI_FORMAT_R10G10B10A2_TYPELESS, false, true, true},
    {DXGI_FORMAT_R10G10B10A2_UINT, 4, 1, DXGI_FORMAT_R10G10B10A2_TYPELESS, false, true, true},
    // A family of its own (no typeless form). Not a render target here: no
    // clear or draw of this device writes it.
    {DXGI_FORMAT_R11G11B10_FLOAT, 4, 1, DXGI_FORMAT_R11G11B10_FLOAT, false, true, false},
    {DXGI_FORMAT_R8G8B8A8_TYPELESS, 4, 1, DXGI_FORMAT_R8G8B8A8_TYPELESS, true, false, false},
    {DXGI_FORMAT_R8G8B8A8_UNORM, 4, 1, DXGI_FORMAT_R8G8B8A8_TYPELESS, false, true, true},
    {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 4, 1, DXGI_FORMAT_R8G8B8A8_TYPELESS, false, true, true},
    {DXGI_FORMAT_R8G8B8A8_UINT, 4, 1, DXGI_FORMAT_R8G8B8A8_TYPELESS, false, true, true},
    {DXGI_FORMAT_R8G8B8A8_SNORM, 4, 1, DXGI_FORMAT_R8G8B8A8_TYPELESS, false, true, true},
    {DXGI_FORMAT_R8G8B8A8_SINT, 4, 1, DXGI_FORMAT_R8G8B8A8_TYPELESS, false, true, true},
    {DXGI_FORMAT_R32_TYPELESS, 4, 1, DXGI_FORMAT_R32_TYPELESS, true, false, false},
    {DXGI_FORMAT_R32_FLOAT, 4, 1, DXGI_FORMAT_R32_TYPELESS, false, true, true},
    {DXGI_FORMAT_R32_UINT, 4, 1, DXGI_FORMAT_R32_TYPELESS, false, true, true},
    {DXGI_FORMAT_R32_SINT, 4, 1, DXGI_FORMAT_R32_TYPELESS, false, true, true},
    {DXGI_FORMAT_R8_TYPELESS, 1, 1, DXGI_FORMAT_R8_TYPELESS, true, false, false},
    {DXGI_FORMAT_R8_UNORM, 1, 1, DXGI_FORMAT_R8_TYPELESS, false, true, true},
    {DXGI_FORMAT_R8_UINT, 1, 1, DXGI_FORMAT_R8_TYPELESS, false, true, true},
    {DXGI_FORMAT_R8_SNORM, 1, 1, DXGI_FORMAT_R8_TYPELESS, false, true, true},
    {DXGI_FORMAT_R8_SINT, 1, 1, DXGI_FORMAT_R8_TYPELESS, false, true, true},
    {DXGI_FORMAT_BC1_TYPELESS, 8, 4, DXGI_FORMAT_BC1_TYPELESS, true, false, false},
    {DXGI_FORMAT_BC1_UNORM, 8, 4, DXGI_FORMAT_BC1_TYPELESS, false, true, false},
    {DXGI_FORMAT_BC1_UNORM_SRGB, 8, 4, DXGI_FORMAT_BC1_TYPELESS, false, true, false},
    {DXGI_FORMAT_B8G8R8A8_TYPELESS, 4, 1, DXGI_FORMAT_B8G8R8A8_TYPELESS, true, false, false},
    {DXGI_FORMAT_B8G8R8A8_UNORM, 4, 1, DXGI_FORMAT_B8G8R8A8_TYPELESS, false, true, true},
    {DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, 4, 1, DXGI_FORMAT_B8G8R8A8_TYPELESS, false, true, true},
    {DXGI_FORMAT_B8G8R8X8_TYPELESS, 4, 1, DXGI_FORMAT_B8G8R8X8_TYPELESS, true, false, false},
    {DXGI_FORMAT_B8G8R8X8_UNORM, 4, 1, DXGI_FORMAT_B8G8R8X8_TYPELESS, false, true, true},
    {DXGI_FORMAT_B8G8R8X8_UNORM_SRGB, 4, 1, DXGI_FORMAT_B8G8R8X8_TYPELESS, false, true, true},
};

FormatInfo ToInfo(const Row& row) {
  FormatInfo info;
  info.format = row.format;
  info.blockBytes = row.blockBytes;
  info.blockSize = row.blockSize;
  info.family = row.family;
  info.typeless = row.typeless;
  info.shaderResource = row.shaderResource;
  info.renderTarget = row.renderTarget;
  return info;
}

struct Table {
  // Indexed directly by DXGI_FORMAT. The size must match the bound in FindFormat, and a row whose
  // format number is 128 or more would be written past the end.
  FormatInfo byFormat[128];
  Table() {
    for (const Row& row : kFormats) byFormat[row.format] = ToInfo(row);
  }
};

const Table& Formats() {
  // Built on first use; C++ makes the initialisation of a local static thread-safe, so concurrent
  // first lookups see a complete table.
  static const Table table;
  return table;
}

std::uint8_t Unorm8(float v) {
  // Written as a negated comparison because comparisons with NaN are false; converting NaN or an
  // out-of-range float to an integer is undefined.
  if (!(v > 0.0f)) return 0;  // also NaN
  if (v >= 1.0f) return 255;
  // Adding 0.5 before truncation rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
  return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

// The sRGB transfer curve, linear near black and a power curve above. For example 0.5 becomes
// about 0.7354, which Unorm8 stores as 188, where the plain linear value would be 128.
float LinearToSrgb(float v) {
  if (!(v > 0.0f)) return 0.0f;
  if (v >= 1.0f) return 1.0f;
  return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

std::uint16_t Unorm16(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 65535;
  return static_cast<std::uint16_t>(v * 65535.0f + 0.5f);
}

// Builds the 16-bit float from the bits of the 32-bit one: 1 sign, 5 exponent and 10 mantissa
// bits. 1.0 has exponent 127, which becomes 15 and gives 0x3C00.
std::uint16_t HalfFromFloat(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, 4);
  const std::uint32_t sign = (bits >> 16) & 0x8000u;
  const std::uint32_t exponent = (bits >> 23) & 0xFFu;
  std::uint32_t mantissa = bits & 0x7FFFFFu;
  // Infinity keeps an empty mantissa; a NaN gets 0x200 so that it does not turn into infinity when
  // its low bits are dropped.
  if (exponent == 0xFF) return static_cast<std::uint16_t>(sign | 0x7C00u | (mantissa ? 0x200u : 0u));
  // Moves the exponent from bias 127 to bias 15. From 31 up the value is too large and becomes
  // infinity: 65536 gives 16 + 15 = 31.
  const int e = static_cast<int>(exponent) - 127 + 15;
  if (e >= 31) return static_cast<std::uint16_t>(sign | 0x7C00u);
  if (e <= 0) {
    // Below half of the smallest subnormal, 2^-24, the result is a signed zero. Zero itself and
    // 32-bit subnormals end here as well.
    if (e < -10) return static_cast<std::uint16_t>(sign);
    // Subnormal halves have no implicit leading one, so it is made explicit and then shifted into
    // place. For 2^-15, e is 0, the shift is 14 and 0x800000 becomes 0x200, that is 512 * 2^-24.
    mantissa |= 0x800000u;
    const int shift = 14 - e;
    std::uint32_t half = mantissa >> shift;
    // Looks at the highest bit shifted out. At 2^-25, e is -10 and the shift 24, so the quotient
    // is 0 but this bit is set, and the result is the smallest subnormal.
    if ((mantissa >> (shift - 1)) & 1u) ++half;
    return static_cast<std::uint16_t>(sign | half);
  }
  std::uint32_t half = sign | (static_cast<std::uint32_t>(e) << 10) | (mantissa >> 13);
  // 65520 shows the carry: 0x7BFF plus one is 0x7C00, infinity.
  if (mantissa & 0x1000u) ++half;  // round half up; carries into the exponent correctly
  return static_cast<std::uint16_t>(half);
}

// The index counts elements of T, not bytes: index 3 with a 16-bit T writes bytes 6 and 7. memcpy
// is used so that the texel need not be aligned for T.
template <typename T>
void Put(std::uint8_t* texel, std::size_t index, T value) {
  std::memcpy(texel + index * sizeof(T), &value, sizeof(T));
}

// Clamps, then truncates toward zero, so 2.9 becomes 2 and -2.9 becomes -2. The bounds are double
// because float cannot hold 2147483647; it would round up to 2147483648 and overflow the cast. NaN
// passes through clamp, hence the separate test.
std::int32_t ToInt(float v, double lo, double hi) {
  if (std::isnan(v)) return 0;
  return static_cast<std::int32_t>(std::clamp(static_cast<double>(v), lo, hi));
}

}  // namespace

// Null means that the format is out of range or has no row, recognised by a block size of 0 bytes.
// The pointer refers to the static table, so callers may keep it.
const FormatInfo* FindFormat(DXGI_FORMAT format) {
  const auto index = static_cast<std::uint32_t>(format);
  if (index >= 128) return nullptr;
  const FormatInfo& info = Formats().byFormat[index];
  return info.blockBytes == 0 ? nullptr : &info;
}

// Partial blocks count as whole ones: a BC1 row 5 texels wide takes (5 + 3) / 4 = 2 blocks, 16
// bytes, while R8G8B8A8 at the same width takes 20. The info must come from FindFormat, since a
// blockSize of 0 would divide by zero.
std::uint32_t RowBytes(const FormatInfo& info, std::uint32_t width) {
  return (width + info.blockSize - 1) / info.blockSize * info.blockBytes;
}

// Counts rows of blocks, not of texels: a BC1 image 5 high has 2, and a mip level only 1 high
// still has 1.
std::uint32_t BlockRows(const FormatInfo& info, std::uint32_t height) {
  return (height + info.blockSize - 1) / info.blockSize;
}

// Typeless storage takes any typed view of its family, typed storage only its own format. So
// R8G8B8A8_TYPELESS may be viewed as UNORM or UNORM_SRGB, but R8G8B8A8_UNORM may not be viewed as
// UNORM_SRGB. Unlisted formats and typeless views are refused.
bool ViewFormatAllowed(DXGI_FORMAT storageFormat, DXGI_FORMAT viewFormat) {
  const FormatInfo* storage = FindFormat(storageFormat);
  const FormatInfo* view = FindFormat(viewFormat);
  if (storage == nullptr || view == nullptr || view->typeless || storage->family != view->family) return false;
  return storage->typeless || storageFormat == viewFormat;
}

// Writes exactly one texel of info.blockBytes bytes, so the caller must provide that much room.
// The input is in r, g, b, a order whatever the format's layout. For a format without a case it
// returns false and leaves the texel untouched.
bool EncodeColour(const FormatInfo& info, const float rgba[4], std::uint8_t* texel) {
  const float r = rgba[0], g = rgba[1], b = rgba[2], a = rgba[3];
  switch (info.format) {
    case DXGI_FORMAT_R8G8B8A8_UNORM:
      texel[0] = Unorm8(r), texel[1] = Unorm8(g), texel[2] = Unorm8(b), texel[3] = Unorm8(a);
      return true;
    case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
      texel[0] = Unorm8(LinearToSrgb(r)), texel[1] = Unorm8(LinearToSrgb(g)), texel[2] = Unorm8(LinearToSrgb(b));
      // Alpha is stored linearly; the sRGB curve applies to the colour channels only.
      texel[3] = Unorm8(a);
      return true;
    case DXGI_FORMAT_B8G8R8A8_UNORM:
    case DXGI_FORMAT_B8G8R8X8_UNORM:
      texel[0] = Unorm8(b), texel[1] = Unorm8(g), texel[2] = Unorm8(r);
      // X8 formats have no alpha, so the fourth byte is fixed at 255 and the given alpha is
      // dropped.
      texel[3] = info.format == DXGI_FORMAT_B8G8R8X8_UNORM ? 255 : Unorm8(a);
      return true;
    case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB:
    case DXGI_FORMAT_B8G8R8X8_UNORM_SRGB:
      texel[0] = Unorm8(LinearToSrgb(b)), texel[1] = Unorm8(LinearToSrgb(g)), texel[2] = Unorm8(LinearToSrgb(r));
      texel[3] = info.format == DXGI_FORMAT_B8G8R8X8_UNORM_SRGB ? 255 : Unorm8(a);
      return true;
    case DXGI_FORMAT_R8_UNORM:
      texel[0] = Unorm8(r);
      return true;
    case DXGI_FORMAT_R8G8B8A8_UINT:
      for (int c = 0; c < 4; ++c) texel[c] = static_cast<std::uint8_t>(ToInt(rgba[c], 0, 255));
      return true;
    case DXGI_FORMAT_R8_UINT:
      texel[0] = static_cast<std::uint8_t>(ToInt(r, 0, 255));
      return true;
    case DXGI_FORMAT_R8G8B8A8_SINT:
      // Passing through int8_t keeps the two's complement pattern: -1 is stored as 0xFF.
      for (int c = 0; c < 4; ++c) texel[c] = static_cast<std::uint8_t>(static_cast<std::int8_t>(ToInt(rgba[c], -128, 127)));
      return true;
    case DXGI_FORMAT_R8_SINT:
      texel[0] = static_cast<std::uint8_t>(static_cast<std::int8_t>(ToInt(r, -128, 127)));
      return true;
    case DXGI_FORMAT_R8G8B8A8_SNORM:
    case DXGI_FORMAT_R8_SNORM: {
      const int n = info.format == DXGI_FORMAT_R8_SNORM ? 1 : 4;
      for (int c = 0; c < n; ++c) {
        // Clamping to -1 makes -127 the lowest stored value; -128 is not produced. lround rounds
        // halves away from zero, so 0.5 gives 63.5 and then 64.
        const float v = std::isnan(rgba[c]) ? 0.0f : std::clamp(rgba[c], -1.0f, 1.0f);
        texel[c] = static_cast<std::uint8_t>(static_cast<std::int8_t>(std::lround(v * 127.0f)));
      }
      return true;
    }
    case DXGI_FORMAT_R10G10B10A2_UNORM: {
      auto ten = [](float v) { return !(v > 0.0f) ? 0u : v >= 1.0f ? 1023u : static_cast<std::uint32_t>(v * 1023.0f + 0.5f); };
      const std::uint32_t alpha = !(a > 0.0f) ? 0u : a >= 1.0f ? 3u : static_cast<std::uint32_t>(a * 3.0f + 0.5f);
      // Red sits in the lowest ten bits and alpha in the top two. Opaque red is 1023 | 3 << 30,
      // which is 0xC00003FF.
      Put<std::uint32_t>(texel, 0, ten(r) | ten(g) << 10 | ten(b) << 20 | alpha << 30);
      return true;
    }
    case DXGI_FORMAT_R10G10B10A2_UINT: {
      // The integer form stores values as given, without scaling: 2000 is clamped to 1023, and
      // alpha to 3.
      auto ten = [](float v) { return static_cast<std::uint32_t>(ToInt(v, 0, 1023)); };
      Put<std::uint32_t>(texel, 0, ten(r) | ten(g) << 10 | ten(b) << 20 | static_cast<std::uint32_t>(ToInt(a, 0, 3)) << 30);
      return true;
    }
    case DXGI_FORMAT_R16G16B16A16_FLOAT:
      for (int c = 0; c < 4; ++c) Put<std::uint16_t>(texel, c, HalfFromFloat(rgba[c]));
      return true;
    case DXGI_FORMAT_R16G16B16A16_UNORM:
      for (int c = 0; c < 4; ++c) Put<std::uint16_t>(texel, c, Unorm16(rgba[c]));
      return true;
    case DXGI_FORMAT_R16G16B16A16_UINT:
      for (int c = 0; c < 4; ++c) Put<std::uint16_t>(texel, c, static_cast<std::uint16_t>(ToInt(rgba[c], 0, 65535)));
      return true;
    case DXGI_FORMAT_R16G16B16A16_SINT:
      for (int c = 0; c < 4; ++c) Put<std::int16_t>(texel, c, static_cast<std::int16_t>(ToInt(rgba[c], -32768, 32767)));
      return true;
    case DXGI_FORMAT_R16G16B16A16_SNORM:
      for (int c = 0; c < 4; ++c) {
        const float v = std::isnan(rgba[c]) ? 0.0f : std::clamp(rgba[c], -1.0f, 1.0f);
        Put<std::int16_t>(texel, c, static_cast<std::int16_t>(std::lround(v * 32767.0f)));
      }
      return true;
    case DXGI_FORMAT_R32G32B32A32_FLOAT:
    case DXGI_FORMAT_R32G32_FLOAT:
    case DXGI_FORMAT_R32_FLOAT: {
      // All channels are 32 bits wide, so the block size gives their number: 16 bytes are four, 8
      // two and 4 one. Floats are stored unclamped, NaN and infinity included.
      const std::uint32_t n = info.blockBytes / 4;
      for (std::uint32_t c = 0; c < n; ++c) Put<float>(texel, c, rgba[c]);
      return true;
    }
    case DXGI_FORMAT_R32G32B32A32_UINT:
    case DXGI_FORMAT_R32G32_UINT:
    case DXGI_FORMAT_R32_UINT: {
      const std::uint32_t n = info.blockBytes / 4;
      for (std::uint32_t c = 0; c < n; ++c) {
        // ToInt cannot serve here because its int32 result ends at 2147483647. The clamp is done
        // in double, which holds 4294967295 exactly.
        const double v = std::isnan(rgba[c]) ? 0.0 : std::clamp(static_cast<double>(rgba[c]), 0.0, 4294967295.0);
        Put<std::uint32_t>(texel, c, static_cast<std::uint32_t>(v));
      }
      return true;
    }
    case DXGI_FORMAT_R32G32B32A32_SINT:
    case DXGI_FORMAT_R32G32_SINT:
    case DXGI_FORMAT_R32_SINT: {
      const std::uint32_t n = info.blockBytes / 4;
      for (std::uint32_t c = 0; c < n; ++c) Put<std::int32_t>(texel, c, ToInt(rgba[c], -2147483648.0, 2147483647.0));
      return true;
    }
    default:
      return false;
  }
}

// R16_UINT has no row in the table above, so FindFormat returns null for it even though it is
// valid for indices.
bool IsIndexFormat(DXGI_FORMAT format) {
  return format == DXGI_FORMAT_R16_UINT || format == DXGI_FORMAT_R32_UINT;
}

// Returns 0 for a format that is not accepted as a vertex element. The list is narrower than the
// table: the sRGB, X8 and single-byte formats, for instance, have a texel size there but give 0
// here.
std::uint32_t VertexElementBytes(DXGI_FORMAT format) {
  switch (format) {
    case DXGI_FORMAT_R32G32B32A32_FLOAT:
    case DXGI_FORMAT_R32G32B32A32_UINT:
    case DXGI_FORMAT_R32G32B32A32_SINT:
      return 16;
    case DXGI_FORMAT_R32G32B32_FLOAT:
    case DXGI_FORMAT_R32G32B32_UINT:
    case DXGI_FORMAT_R32G32B32_SINT:
      return 12;
    case DXGI_FORMAT_R32G32_FLOAT:
    case DXGI_FORMAT_R32G32_UINT:
    case DXGI_FORMAT_R32G32_SINT:
    case DXGI_FORMAT_R16G16B16A16_FLOAT:
    case DXGI_FORMAT_R16G16B16A16_UNORM:
    case DXGI_FORMAT_R16G16B16A16_UINT:
    case DXGI_FORMAT_R16G16B16A16_SNORM:
    case DXGI_FORMAT_R16G16B16A16_SINT:
      return 8;
    case DXGI_FORMAT_R32_FLOAT:
    case DXGI_FORMAT_R32_UINT:
    case DXGI_FORMAT_R32_SINT:
    case DXGI_FORMAT_R8G8B8A8_UNORM:
    case DXGI_FORMAT_R8G8B8A8_UINT:
    case DXGI_FORMAT_R8G8B8A8_SNORM:
    case DXGI_FORMAT_R8G8B8A8_SINT:
    case DXGI_FORMAT_B8G8R8A8_UNORM:
    case DXGI_FORMAT_R10G10B10A2_UNORM:
    case DXGI_FORMAT_R10G10B10A2_UINT:
      return 4;
    default:
      return 0;
  }
}

}  // namespace QuorD3D11
