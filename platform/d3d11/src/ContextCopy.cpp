// Copies between resources, updates from application memory, maps of
// staging and dynamic resources, and render-target clears. Calls that
// Direct3D would drop (mismatched resources, boxes out of bounds, an
// immutable destination) change nothing here either.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Buffer.h"
#include "Context.h"
#include "Formats.h"
#include "Texture2D.h"
#include "Views.h"

namespace QuorD3D11 {
namespace {

// A rectangle of a subresource in blocks.
struct BlockRect {
  // All four are counted in blocks, not texels: with a block size of 4, x = 2 means texel column
  // 8.
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
};

// The blocks `box` covers in `sub`, false if the box is empty, out of bounds
// or (for block-compressed formats) not on block boundaries.
bool BoxToBlocks(const FormatInfo& format, const Subresource& sub, const D3D11_BOX* box, BlockRect* rect) {
  // No box means the whole subresource, one slice deep.
  D3D11_BOX b = box ? *box : D3D11_BOX{0, 0, 0, sub.width, sub.height, 1};
  // These are 2D images, so the one depth range accepted is 0 to 1. The left/right and top/bottom
  // tests also keep the unsigned subtractions below from wrapping.
  if (b.left >= b.right || b.top >= b.bottom || b.front >= b.back || b.front != 0 || b.back != 1) return false;
  if (b.right > sub.width || b.bottom > sub.height) return false;
  const std::uint32_t n = format.blockSize;
  if (b.left % n != 0 || b.top % n != 0) return false;
  // A far edge may be off the block grid only where it is the edge of the image. With blocks of 4
  // and a width of 10, right = 10 is accepted and right = 9 is refused.
  if ((b.right % n != 0 && b.right != sub.width) || (b.bottom % n != 0 && b.bottom != sub.height)) return false;
  rect->x = b.left / n;
  rect->y = b.top / n;
  // Rounds up so that a partial last block is counted: left = 4, right = 10 and n = 4 give (6 + 3)
  // / 4 = 2 blocks.
  rect->width = (b.right - b.left + n - 1) / n;
  rect->height = (b.bottom - b.top + n - 1) / n;
  return true;
}

// Copies row by row because the two pitches can differ, and touches only `rowBytes` of each row,
// so padding stays as it was. Offsets are widened before multiplying, since row times pitch could
// exceed 32 bits.
void CopyBlocks(std::uint8_t* dst, std::uint32_t dstPitch, const std::uint8_t* src, std::uint32_t srcPitch,
                std::uint32_t rowBytes, std::uint32_t rows) {
  for (std::uint32_t row = 0; row < rows; ++row) {
    std::memmove(dst + static_cast<std::size_t>(row) * dstPitch, src + static_cast<std::size_t>(row) * srcPitch,
                 rowBytes);
  }
}

bool Writable(D3D11_USAGE usage) { return usage != D3D11_USAGE_IMMUTABLE; }

// Formats need not be equal, only of one family; the bytes are then moved as they are, without
// conversion.
bool SameFamily(const Texture2D& a, const Texture2D& b) {
  return a.storage().format().family == b.storage().format().family;
}

// For calls that touch the whole texture: one mapped subresource is enough to refuse them. Region
// copies test just the two subresources they use.
bool AnyMapped(const Texture2D& texture) {
  for (UINT i = 0; i < texture.storage().count(); ++i) {
    if (texture.mapped(i)) return true;
  }
  return false;
}

// Fills `rect` (in texels, already inside the subresource) with one texel.
void FillRect(std::uint8_t* base, const Subresource& sub, std::uint32_t texelBytes, const std::uint8_t* texel,
              const RECT& rect) {
  // The casts rely on the caller having clamped the rectangle: a negative edge would turn into a
  // huge offset.
  const auto left = static_cast<std::uint32_t>(rect.left), right = static_cast<std::uint32_t>(rect.right);
  // One row is built texel by texel and then copied to each line. The allocation can throw, which
  // the clear calls catch.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(right - left) * texelBytes);
  for (std::size_t i = 0; i < row.size(); i += texelBytes) std::memcpy(row.data() + i, texel, texelBytes);
  for (auto y = static_cast<std::uint32_t>(rect.top); y < static_cast<std::uint32_t>(rect.bottom); ++y) {
    std::memcpy(base + static_cast<std::size_t>(y) * sub.rowPitch + static_cast<std::size_t>(left) * texelBytes,
                row.data(), row.size());
  }
}

// Clears the rectangles (all of each subresource when there are none) of a
// render-target view; `write` gives where subresource i is written.
template <typename Write>
void ClearTarget(RenderTargetView& view, const FLOAT colour[4], const RECT* rects, UINT rectCount, Write&& write) {
  const ViewRange& range = view.range();
  const FormatInfo* format = FindFormat(range.format);
  std::uint8_t texel[16];
  // An unknown format, a block-compressed one or one the colour cannot be encoded for leaves the
  // target untouched. The encoding is done once, before any slice is visited.
  if (format == nullptr || format->blockSize != 1 || !EncodeColour(*format, colour, texel)) return;
  TextureStorage& storage = view.texture().storage();
  const UINT mips = view.texture().desc().MipLevels;
  for (UINT slice = range.firstSlice; slice < range.firstSlice + range.sliceCount; ++slice) {
    // Subresources are numbered mip first, then slice: with 3 mips, mip 1 of slice 2 is 1 + 2 * 3
    // = 7.
    const UINT index = range.firstMip + slice * mips;
    const Subresource& sub = storage.subresource(index);
    const RECT whole{0, 0, static_cast<LONG>(sub.width), static_cast<LONG>(sub.height)};
    const UINT count = rectCount == 0 ? 1 : rectCount;
    for (UINT i = 0; i < count; ++i) {
      RECT r = rectCount == 0 ? whole : rects[i];
      // Cuts the rectangle to the image: on a target 16 wide, -5 to 20 becomes 0 to 16, while 20
      // to 30 becomes 20 to 16 and is skipped as empty below.
      r.left = std::max<LONG>(r.left, 0);
      r.top = std::max<LONG>(r.top, 0);
      r.right = std::min<LONG>(r.right, whole.right);
      r.bottom = std::min<LONG>(r.bottom, whole.bottom);
      // `write` is asked for the pixels only when there is something to fill, so a clear that lies
      // wholly outside the image does not mark the texture as written.
      if (r.left < r.right && r.top < r.bottom) FillRect(write(index), sub, format->blockBytes, texel, r);
    }
  }
}

}  // namespace

// Copies every subresource of a texture, or all bytes of a buffer. Both resources must be of the
// same kind and agree in size; otherwise the call returns with nothing changed. Copying a resource
// onto itself is also a no-op.
void Context::CopyResource(ID3D11Resource* pDstResource, ID3D11Resource* pSrcResource) {
  if (pDstResource == nullptr || pSrcResource == nullptr || pDstResource == pSrcResource) return;
  // ownChild also counts the dropped call. The test stops at the first foreign resource, so one
  // call adds at most 1 to that count.
  if (!ownChild(pDstResource) || !ownChild(pSrcResource)) return;
  if (Texture2D* dst = Implementation<Texture2D>(pDstResource)) {
    Texture2D* src = Implementation<Texture2D>(pSrcResource);
    if (src == nullptr || !Writable(dst->desc().Usage) || !SameFamily(*dst, *src) || AnyMapped(*dst) ||
        AnyMapped(*src)) {
      return;
    }
    const D3D11_TEXTURE2D_DESC &d = dst->desc(), &s = src->desc();
    // With size, mip count and array size equal, subresource i has the same extent on both sides,
    // so the loop can take row length and row count from the destination alone.
    if (d.Width != s.Width || d.Height != s.Height || d.MipLevels != s.MipLevels || d.ArraySize != s.ArraySize) return;
    for (UINT i = 0; i < dst->storage().count(); ++i) {
      const Subresource& ds = dst->storage().subresource(i);
      const Subresource& ss = src->storage().subresource(i);
      // `true` says that the whole subresource is replaced, so its old contents need not be kept.
      CopyBlocks(writeTexture(*dst, i, true), ds.rowPitch, src->readData(i), ss.rowPitch,
                 RowBytes(dst->storage().format(), ds.width), ds.blockRows);
    }
    return;
  }
  if (Buffer* dst = Implementation<Buffer>(pDstResource)) {
    Buffer* src = Implementation<Buffer>(pSrcResource);
    if (src == nullptr || !Writable(dst->desc().Usage) || dst->size() != src->size() || dst->mapped() ||
        src->mapped()) {
      return;
    }
    std::memcpy(dst->data(), src->data(), dst->size());
  }
}

void Context::CopySubresourceRegion(ID3D11Resource* pDstResource, UINT DstSubresource, UINT DstX, UINT DstY,
                                    UINT DstZ, ID3D11Resource* pSrcResource, UINT SrcSubresource,
                                    const D3D11_BOX* pSrcBox) {
  // Textures here have no depth, so a destination Z other than 0 lies outside them.
  if (pDstResource == nullptr || pSrcResource == nullptr || DstZ != 0) return;
  if (!ownChild(pDstResource) || !ownChild(pSrcResource)) return;
  if (Texture2D* dst = Implementation<Texture2D>(pDstResource)) {
    Texture2D* src = Implementation<Texture2D>(pSrcResource);
    if (src == nullptr || !Writable(dst->desc().Usage) || !SameFamily(*dst, *src)) return;
    // Must come before the mapped tests and the subresource lookups, which use these indices.
    if (DstSubresource >= dst->storage().count() || SrcSubresource >= src->storage().count()) return;
    if (dst->mapped(DstSubresource) || src->mapped(SrcSubresource)) return;
    // The source's format measures both sides from here on, which relies on the family test above.
    const FormatInfo& format = src->storage().format();
    const Subresource& ss = src->storage().subresource(SrcSubresource);
    const Subresource& ds = dst->storage().subresource(DstSubresource);
    BlockRect from;
    if (!BoxToBlocks(format, ss, pSrcBox, &from)) return;
    const std::uint32_t n = format.blockSize;
    // The destination corner must sit on a block boundary, as the source box does.
    if (DstX % n != 0 || DstY % n != 0) return;
    // The width in blocks is the bytes of a row over the bytes of a block: 400 bytes at 4 bytes a
    // block make 100.
    const std::uint32_t dstBlocksWide = RowBytes(format, ds.width) / format.blockBytes;
    // Compares with the space left instead of adding offset and size, because an unsigned sum
    // could wrap. In a destination 8 blocks wide, an offset of 6 leaves room for 2, so a region 3
    // wide is dropped. The offset is tested first so that the subtraction cannot go below zero.
    if (DstX / n > dstBlocksWide || from.width > dstBlocksWide - DstX / n || DstY / n > ds.blockRows ||
        from.height > ds.blockRows - DstY / n) {
      return;  // the region does not fit the destination
    }
    const std::uint8_t* s = src->readData(SrcSubresource) + static_cast<std::size_t>(from.y) * ss.rowPitch +
                            static_cast<std::size_t>(from.x) * format.blockBytes;
    // True only if the region starts at the corner and spans all rows and columns. For anything
    // smaller the texels around it must survive, so writeTexture has to know.
    const bool whole = DstX == 0 && DstY == 0 && from.width * format.blockBytes == RowBytes(format, ds.width) &&
                       from.height == ds.blockRows;
    std::uint8_t* d = writeTexture(*dst, DstSubresource, whole) + static_cast<std::size_t>(DstY / n) * ds.rowPitch +
                      static_cast<std::size_t>(DstX / n) * format.blockBytes;
    CopyBlocks(d, ds.rowPitch, s, ss.rowPitch, from.width * format.blockBytes, from.height);
    return;
  }
  if (Buffer* dst = Implementation<Buffer>(pDstResource)) {
    Buffer* src = Implementation<Buffer>(pSrcResource);
    if (src == nullptr || DstSubresource != 0 || SrcSubresource != 0 || DstY != 0 || !Writable(dst->desc().Usage)) {
      return;
    }
    // For a buffer the box is a byte range: left and right count, and its other edges are not
    // looked at.
    const UINT left = pSrcBox ? pSrcBox->left : 0;
    const UINT right = pSrcBox ? pSrcBox->right : static_cast<UINT>(src->size());
    // The same wrap-free test as for textures: with 256 bytes and DstX = 200, at most 56 bytes
    // fit.
    if (left >= right || right > src->size() || DstX > dst->size() || right - left > dst->size() - DstX) return;
    // Source and destination may be one buffer with overlapping ranges, which memcpy does not
    // allow.
    std::memmove(dst->data() + DstX, src->data() + left, right - left);
  }
}

// The copy flags are ignored; the call behaves as the plain version.
void Context::CopySubresourceRegion1(ID3D11Resource* pDstResource, UINT DstSubresource, UINT DstX, UINT DstY,
                                     UINT DstZ, ID3D11Resource* pSrcResource, UINT SrcSubresource,
                                     const D3D11_BOX* pSrcBox, UINT) {
  CopySubresourceRegion(pDstResource, DstSubresource, DstX, DstY, DstZ, pSrcResource, SrcSubresource, pSrcBox);
}

// Writes application memory into a default-usage resource at once, so the caller may reuse its
// memory on return. The unnamed last argument is the depth pitch, which a single 2D slice or a
// buffer does not need.
void Context::UpdateSubresource(ID3D11Resource* pDstResource, UINT DstSubresource, const D3D11_BOX* pDstBox,
                                const void* pSrcData, UINT SrcRowPitch, UINT) {
  if (pDstResource == nullptr || pSrcData == nullptr || !ownChild(pDstResource)) return;
  const auto* src = static_cast<const std::uint8_t*>(pSrcData);
  if (Texture2D* dst = Implementation<Texture2D>(pDstResource)) {
    if (dst->desc().Usage != D3D11_USAGE_DEFAULT || DstSubresource >= dst->storage().count() ||
        dst->mapped(DstSubresource)) {
      return;
    }
    const FormatInfo& format = dst->storage().format();
    const Subresource& sub = dst->storage().subresource(DstSubresource);
    BlockRect rect;
    // The box places the data in the destination only. `src` already points at the first block to
    // copy, so no box offset is added to it.
    if (!BoxToBlocks(format, sub, pDstBox, &rect)) return;
    const std::uint32_t rowBytes = rect.width * format.blockBytes;
    // A single row never uses the pitch, so any value passes there, even 0. For 100 texels of 4
    // bytes and several rows it must be at least 400.
    if (rect.height > 1 && SrcRowPitch < rowBytes) return;  // rows would overlap
    // The same whole-subresource test as in CopySubresourceRegion, with the same purpose.
    const bool whole = rect.x == 0 && rect.y == 0 && rect.height == sub.blockRows &&
                       rect.width * format.blockBytes == RowBytes(format, sub.width);
    std::uint8_t* d = writeTexture(*dst, DstSubresource, whole) + static_cast<std::size_t>(rect.y) * sub.rowPitch +
                      static_cast<std::size_t>(rect.x) * format.blockBytes;
    CopyBlocks(d, sub.rowPitch, src, SrcRowPitch, rowBytes, rect.height);
    return;
  }
  if (Buffer* dst = Implementation<Buffer>(pDstResource)) {
    if (dst->desc().Usage != D3D11_USAGE_DEFAULT || DstSubresource != 0 || dst->mapped()) return;
    // Here too the box is a range of bytes, and `src` holds the byte that goes to `left`.
    const UINT left = pDstBox ? pDstBox->left : 0;
    const UINT right = pDstBox ? pDstBox->right : static_cast<UINT>(dst->size());
    if (left >= right || right > dst->size()) return;
    std::memcpy(dst->data() + left, src, right - left);
  }
}

void Context::UpdateSubresource1(ID3D11Resource* pDstResource, UINT DstSubresource, const D3D11_BOX* pDstBox,
                                 const void* pSrcData, UINT SrcRowPitch, UINT SrcDepthPitch, UINT) {
  UpdateSubresource(pDstResource, DstSubresource, pDstBox, pSrcData, SrcRowPitch, SrcDepthPitch);
}

// Checks the arguments, flushes if a write to the texture is still pending, then marks the
// subresource mapped and hands out a pointer into its storage. No copy is made, so Unmap has
// nothing to write back.
HRESULT Context::Map(ID3D11Resource* pResource, UINT Subresource, D3D11_MAP MapType, UINT MapFlags,
                     D3D11_MAPPED_SUBRESOURCE* pMappedResource) {
  // Cleared before any check, so a failed map leaves a null pointer and zero pitches.
  if (pMappedResource) *pMappedResource = D3D11_MAPPED_SUBRESOURCE{};
  if (pResource == nullptr || pMappedResource == nullptr) return E_INVALIDARG;
  if (MapFlags & ~static_cast<UINT>(D3D11_MAP_FLAG_DO_NOT_WAIT)) return E_INVALIDARG;
  if (!ownChild(pResource)) return E_INVALIDARG;
  const std::uint32_t type = Raw(MapType);
  // Staging resources need the CPU access flag for each direction asked for: a read-write map of
  // one created for reading only is refused. Dynamic ones take the two write-only modes, whatever
  // their flags.
  auto allowed = [&](D3D11_USAGE usage, UINT cpu) {
    switch (Raw(usage)) {
      case D3D11_USAGE_STAGING:
        return (type == D3D11_MAP_READ && (cpu & D3D11_CPU_ACCESS_READ)) ||
               (type == D3D11_MAP_WRITE && (cpu & D3D11_CPU_ACCESS_WRITE)) ||
               (type == D3D11_MAP_READ_WRITE && (cpu & D3D11_CPU_ACCESS_READ) && (cpu & D3D11_CPU_ACCESS_WRITE));
      case D3D11_USAGE_DYNAMIC:
        return type == D3D11_MAP_WRITE_DISCARD || type == D3D11_MAP_WRITE_NO_OVERWRITE;
      default:
        return false;  // default and immutable resources are not mappable
    }
  };
  if (Texture2D* texture = Implementation<Texture2D>(pResource)) {
    // Refusals come before the flush below, so an invalid map does not submit work.
    if (Subresource >= texture->storage().count() || texture->mapped(Subresource) ||
        !allowed(texture->desc().Usage, texture->desc().CPUAccessFlags)) {
      return E_INVALIDARG;
    }
    if (texture->unflushed()) {
      // A copy into it waits for the GPU, which gets it at a flush; a map
      // that waits submits it.
      if (MapFlags & D3D11_MAP_FLAG_DO_NOT_WAIT) return DXGI_ERROR_WAS_STILL_DRAWING;
      // This submits everything pending on the context, not just this texture: other written
      // textures are published and queued fence signals fire too.
      flushInternal();
    }
    // `struct` is needed because the parameter named Subresource hides the type of that name.
    const struct Subresource& sub = texture->storage().subresource(Subresource);
    // From here until Unmap, a second map and texture copies or updates that involve this
    // subresource are refused.
    texture->setMapped(Subresource, true);
    pMappedResource->pData = texture->storage().data(Subresource);
    pMappedResource->RowPitch = sub.rowPitch;
    // With one slice, the depth pitch is the size of the whole subresource.
    pMappedResource->DepthPitch = static_cast<UINT>(sub.size());
    return S_OK;
  }
  if (Buffer* buffer = Implementation<Buffer>(pResource)) {
    // No flush is needed for a buffer: its copies write the bytes directly and are not recorded as
    // unflushed.
    if (Subresource != 0 || buffer->mapped() || !allowed(buffer->desc().Usage, buffer->desc().CPUAccessFlags)) {
      return E_INVALIDARG;
    }
    buffer->setMapped(true);
    pMappedResource->pData = buffer->data();
    // A buffer counts as one row, so both pitches are its size in bytes.
    pMappedResource->RowPitch = static_cast<UINT>(buffer->size());
    pMappedResource->DepthPitch = static_cast<UINT>(buffer->size());
    return S_OK;
  }
  return E_INVALIDARG;
}

// Only clears the mapped flag. Unmapping something that is not mapped changes nothing, and an
// index out of range is ignored.
void Context::Unmap(ID3D11Resource* pResource, UINT Subresource) {
  if (Texture2D* texture = Implementation<Texture2D>(pResource)) {
    if (Subresource < texture->storage().count()) texture->setMapped(Subresource, false);
  } else if (Buffer* buffer = Implementation<Buffer>(pResource)) {
    if (Subresource == 0) buffer->setMapped(false);
  }
}

void Context::ClearRenderTargetView(ID3D11RenderTargetView* pRenderTargetView, const FLOAT ColorRGBA[4]) {
  RenderTargetView* view = Implementation<RenderTargetView>(pRenderTargetView);
  if (view == nullptr || ColorRGBA == nullptr || !ownChild(pRenderTargetView)) return;
  try {
    // Without rectangles every visited subresource is filled to its edges, so its old contents can
    // be given up (`true`).
    ClearTarget(*view, ColorRGBA, nullptr, 0, [&](UINT i) { return writeTexture(view->texture(), i, true); });
  } catch (...) {
    // Out of memory for one row: the clear is lost, the caller goes on.
  }
}

// Clears only render-target views; other kinds are ignored. A count of 0 clears the whole view,
// while a count without rectangles is refused.
void Context::ClearView(ID3D11View* pView, const FLOAT Color[4], const D3D11_RECT* pRect, UINT NumRects) {
  RenderTargetView* view = Implementation<RenderTargetView>(pView);
  if (view == nullptr || Color == nullptr || (NumRects > 0 && pRect == nullptr) || !ownChild(pView)) return;
  try {
    // Rectangles may leave part of the image uncovered, so unlike ClearRenderTargetView this does
    // not claim to replace the whole subresource.
    ClearTarget(*view, Color, pRect, NumRects, [&](UINT i) { return writeTexture(view->texture(), i); });
  } catch (...) {
  }
}

// Discarding leaves the contents undefined; keeping them is one such value.
void Context::DiscardResource(ID3D11Resource*) {}
// Views keep their contents too, for the same reason.
void Context::DiscardView(ID3D11View*) {}
// Likewise with rectangles: nothing is changed inside or outside them.
void Context::DiscardView1(ID3D11View*, const D3D11_RECT*, UINT) {}

}  // namespace QuorD3D11
