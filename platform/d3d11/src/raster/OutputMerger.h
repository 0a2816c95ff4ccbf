// The output merger for render target 0: blending, the write mask and the
// store in the target's format.
#pragma once

#include <cstdint>

#include "RasterTypes.h"
#include "SpanColors.h"

namespace QuorD3D11::Raster {

class OutputMerger {
 public:
  OutputMerger(const Surface& target, const BlendState& blend, const float blendFactor[4]);

  // How a 1:1 span of 8-bit texels may be merged without the general path
  // (DirectSpan): stored, or blended with the colour SRC_ALPHA /
  // INV_SRC_ALPHA / ADD and alpha MAX (the module's state) or alpha ONE /
  // INV_SRC_ALPHA / ADD; None for anything else.
  enum class DirectMerge { None, Store, BlendMaxAlpha, BlendOverAlpha };

  // False for a target format the rasteriser cannot write (nothing is drawn).
  bool Writable() const { return layout_ != Layout::None; }
  DirectMerge Direct() const { return direct_; }
  bool Bgra() const { return layout_ == Layout::Bgra8; }
  std::uint32_t BytesPerPixel() const { return layout_ == Layout::R8 ? 1 : 4; }

  // Merges `count` 8.8 colours into row `y` from column `x`.
  void WriteSpan(std::int32_t x, std::int32_t y, std::uint32_t count, SpanScratch& scratch) const;

 private:
  enum class Layout { None, Rgba8, Bgra8, R8 };

  void ReadDestination(const std::uint8_t* p, std::uint32_t out[4]) const;
  void Store(std::uint8_t* p, const std::uint32_t value[4]) const;
  void Blend(const std::uint32_t src[4], const std::uint32_t dst[4], std::uint32_t out[4]) const;
  std::uint32_t Factor(std::uint32_t factor, int channel, const std::uint32_t src[4], const std::uint32_t dst[4]) const;

  Surface target_;
  BlendState blend_;
  Layout layout_ = Layout::None;
  bool srgb_ = false;
  bool standardAlphaBlend_ = false;  // SRC_ALPHA / INV_SRC_ALPHA / ADD, ONE / ONE / MAX
  DirectMerge direct_ = DirectMerge::None;
  std::uint32_t factor88_[4];
};

}  // namespace QuorD3D11::Raster
