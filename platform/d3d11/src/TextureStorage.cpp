/*
 * Lays out the subresources of a 2D texture and gives them memory, either a zeroed block of the
 * process's own or a SharedSurface it takes over. Both factories fill in the same table of
 * subresources, so callers need not know which kind they hold; data() picks the address, and the
 * destructor frees the block.
 */
#include "TextureStorage.h"

#include <cstdlib>
#include <cstring>

#include "SharedSurface.h"

namespace QuorD3D11 {

std::vector<Subresource> TextureStorage::Layout(const D3D11_TEXTURE2D_DESC& desc, const FormatInfo& format,
                                                std::size_t* totalBytes, std::size_t* slicePitch) {
  std::vector<Subresource> layout;
  layout.reserve(static_cast<std::size_t>(desc.MipLevels) * desc.ArraySize);
  std::size_t offset = 0;
  // Mips run inside slices, which gives the index order m + s * MipLevels.
  for (UINT slice = 0; slice < desc.ArraySize; ++slice) {
    for (UINT mip = 0; mip < desc.MipLevels; ++mip) {
      Subresource sub;
      // Each mip halves the size, rounded down but at least 1: an 8x2 texture has mips of 8x2,
      // 4x1, 2x1 and 1x1.
      sub.width = desc.Width >> mip ? desc.Width >> mip : 1;
      sub.height = desc.Height >> mip ? desc.Height >> mip : 1;
      sub.rowPitch = RowBytes(format, sub.width);
      sub.blockRows = BlockRows(format, sub.height);
      sub.offset = offset;
      // Subresources start on 64-byte boundaries, as vector loads like.
      offset += (sub.size() + 63) & ~std::size_t{63};
      layout.push_back(sub);
    }
    // Every slice has the same mips and each size is rounded up to 64, so the end of slice 0 is
    // the distance between any two neighbouring slices.
    if (slice == 0) *slicePitch = offset;
  }
  *totalBytes = offset;
  return layout;
}

std::unique_ptr<TextureStorage> TextureStorage::CreateLocal(const D3D11_TEXTURE2D_DESC& desc,
                                                            const FormatInfo& format) {
  std::unique_ptr<TextureStorage> storage(new (std::nothrow) TextureStorage);
  if (!storage) return nullptr;
  std::size_t total = 0;
  storage->subresources_ = Layout(desc, format, &total, &storage->slicePitch_);
  // Only the address is kept, so `format` must outlive the storage.
  storage->format_ = &format;
  // aligned_alloc wants a size that is a multiple of the alignment; Layout's rounding ensures it,
  // and an empty layout gets 64 bytes.
  storage->ownMemory_ = std::aligned_alloc(64, total ? total : 64);
  if (storage->ownMemory_ == nullptr) return nullptr;
  std::memset(storage->ownMemory_, 0, total);
  storage->base_ = static_cast<std::uint8_t*>(storage->ownMemory_);
  return storage;
}

std::unique_ptr<TextureStorage> TextureStorage::CreateShared(std::unique_ptr<SharedSurface> surface,
                                                             const D3D11_TEXTURE2D_DESC& desc,
                                                             const FormatInfo& format) {
  std::unique_ptr<TextureStorage> storage(new (std::nothrow) TextureStorage);
  if (!storage) return nullptr;
  Subresource sub;
  sub.width = desc.Width;
  sub.height = desc.Height;
  // The pitch comes from the surface, not from RowBytes, because its rows are already laid out in
  // memory that other processes map.
  sub.rowPitch = surface->rowPitch();
  sub.blockRows = BlockRows(format, desc.Height);
  storage->subresources_.push_back(sub);
  storage->slicePitch_ = sub.size();
  storage->format_ = &format;
  storage->surface_ = std::move(surface);
  return storage;
}

// For a shared surface ownMemory_ is null, which free ignores.
TextureStorage::~TextureStorage() { std::free(ownMemory_); }

// For a shared surface the front is looked up on each call, so a pointer kept across a publish may
// name the buffer that is now the back.
std::uint8_t* TextureStorage::data(UINT index) const {
  // A shared surface has one subresource, at the start of its buffer.
  return surface_ ? surface_->frontRows() : base_ + subresources_[index].offset;
}

std::uint32_t TextureStorage::sharedHandle() const { return surface_ ? surface_->handle() : 0; }

}  // namespace QuorD3D11
