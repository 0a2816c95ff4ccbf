// The texels of a 2D texture: every subresource (mip level m of array slice
// s is subresource m + s * mipLevels) as rows of texels (or of 4x4 blocks)
// with a row pitch. Slices follow each other at a fixed distance, so the six
// faces of a cube map are one pointer and a slice pitch. The memory is either
// the process's own or a shared surface (SharedSurface) that other processes
// map too, whose front buffer data() gives.
#pragma once

#include <d3d11.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Formats.h"

namespace QuorD3D11 {

class SharedSurface;

struct Subresource {
  std::uint32_t width = 0;  // texels
  std::uint32_t height = 0;
  std::uint32_t rowPitch = 0;   // bytes from one row of blocks to the next
  std::uint32_t blockRows = 0;  // rows of blocks
  std::size_t offset = 0;       // from the start of the storage
  std::size_t size() const { return static_cast<std::size_t>(rowPitch) * blockRows; }
};

class TextureStorage {
 public:
  // The layout of `desc` (already validated: known format, sizes in range).
  static std::vector<Subresource> Layout(const D3D11_TEXTURE2D_DESC& desc, const FormatInfo& format,
                                         std::size_t* totalBytes, std::size_t* slicePitch);

  // Process memory, zeroed; null when there is not enough memory.
  static std::unique_ptr<TextureStorage> CreateLocal(const D3D11_TEXTURE2D_DESC& desc, const FormatInfo& format);
  // Over a shared surface holding one subresource.
  static std::unique_ptr<TextureStorage> CreateShared(std::unique_ptr<SharedSurface> surface,
                                                      const D3D11_TEXTURE2D_DESC& desc, const FormatInfo& format);
  ~TextureStorage();
  TextureStorage(const TextureStorage&) = delete;
  TextureStorage& operator=(const TextureStorage&) = delete;

  UINT count() const { return static_cast<UINT>(subresources_.size()); }
  const Subresource& subresource(UINT index) const { return subresources_[index]; }
  std::uint8_t* data(UINT index) const;
  std::size_t slicePitch() const { return slicePitch_; }
  const FormatInfo& format() const { return *format_; }
  // 0 unless the storage is a shared surface.
  std::uint32_t sharedHandle() const;
  // The shared surface, or null.
  SharedSurface* surface() const { return surface_.get(); }

 private:
  TextureStorage() = default;

  std::vector<Subresource> subresources_;
  std::size_t slicePitch_ = 0;
  const FormatInfo* format_ = nullptr;
  std::uint8_t* base_ = nullptr;  // of a local texture
  void* ownMemory_ = nullptr;  // aligned allocation of a local texture
  std::unique_ptr<SharedSurface> surface_;
};

}  // namespace QuorD3D11
