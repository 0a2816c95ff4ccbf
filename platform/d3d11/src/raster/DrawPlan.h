// One draw after the vertex stage: the triangles set up for rasterising (in
// draw order) and the state the pixel stage needs. Built on the calling
// thread; read-only while the tiles are drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "OutputMerger.h"
#include "TextureSampler.h"
#include "TriangleSetup.h"

namespace QuorD3D11::Raster {

class DrawPlan {
 public:
  explicit DrawPlan(const DrawCall& call);

  bool Empty() const { return triangles_.empty(); }
  const std::vector<SetupTriangle>& Triangles() const { return triangles_; }
  QuorShaderPrograms::Program PixelProgram() const { return pixelProgram_; }
  const TextureSampler& Sampler() const { return sampler_; }
  const OutputMerger& Merger() const { return merger_; }
  const Surface& Target() const { return target_; }

  // The pixels any triangle touches: [left, right) x [top, bottom).
  Rect Bounds() const { return bounds_; }
  // Pixels inside the triangles' bounds, summed: a measure of the work.
  std::uint64_t Area() const { return area_; }
  // Whether drawing the plan stores an opaque value of its own in every
  // pixel of the target. Decided conservatively: only the full-target quad
  // (two triangles that split a rectangle holding the whole target along a
  // diagonal), unblended, all channels written, by a program that writes
  // every pixel it covers, counts.
  bool CoversTarget() const { return coversTarget_; }

 private:
  void Build(const DrawCall& call);
  bool Covers(const DrawCall& call, const SetupContext& context, std::uint64_t triangles, std::uint64_t uncut) const;

  QuorShaderPrograms::Program pixelProgram_;
  TextureSampler sampler_;
  OutputMerger merger_;
  Surface target_;
  std::vector<SetupTriangle> triangles_;
  Rect bounds_;
  std::uint64_t area_ = 0;
  bool coversTarget_ = false;
};

}  // namespace QuorD3D11::Raster
