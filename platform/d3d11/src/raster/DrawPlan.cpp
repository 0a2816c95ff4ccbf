#include "DrawPlan.h"

#include <cmath>
#include <cstring>

#include "Clipper.h"

namespace QuorD3D11::Raster {
namespace {

constexpr std::uint32_t TopologyTriangleList = 4;

// Formats whose texels the copy path may move unchanged into the target.
int CopyClass(std::uint32_t format) {
  switch (format) {
    case Format::R8G8B8A8Typeless:
    case Format::R8G8B8A8Unorm: return 1;
    case Format::B8G8R8A8Typeless:
    case Format::B8G8R8A8Unorm: return 2;
    case Format::R8Unorm: return 3;
    default: return 0;
  }
}

std::uint32_t ReadIndex(const IndexBuffer& ib, std::uint64_t position) {
  const std::uint64_t size = ib.format == Format::R16Uint ? 2 : 4;
  const std::uint64_t start = ib.offset + position * size;
  if (ib.data == nullptr || start > ib.size || ib.size - start < size) {
    return 0;  // past the end of the buffer: index 0, as Direct3D reads it
  }
  if (size == 2) {
    std::uint16_t v;
    std::memcpy(&v, ib.data + start, 2);
    return v;
  }
  std::uint32_t v;
  std::memcpy(&v, ib.data + start, 4);
  return v;
}

// Whether the pixel program gives every pixel it covers a colour. None of
// the built-in programs discards; one that may must answer false here.
bool WritesEveryCoveredPixel(QuorShaderPrograms::Program program) {
  using QuorShaderPrograms::Program;
  switch (program) {
    case Program::ChromaticAberration:
    case Program::Skybox:
    case Program::PureTexture:
    case Program::PureColor:
    case Program::Text:
    case Program::Chaperone: return true;
  }
  return false;
}

// Whether the clipper passed the triangle through uncut.
bool Uncut(const ShadedVertex corners[3], const ShadedVertex* polygon, int count) {
  if (count != 3) {
    return false;
  }
  for (int k = 0; k < 3; ++k) {
    if (std::memcmp(corners[k].position, polygon[k].position, sizeof corners[k].position) != 0) {
      return false;
    }
  }
  return true;
}

// Whether two set-up triangles are the halves of one axis-aligned rectangle
// split along a diagonal, with every pixel centre of a width x height target
// strictly inside the rectangle. The positions are the snapped ones the edges
// rasterise, so the fill rule gives each centre on the shared diagonal to
// exactly one half and the halves leave no gap.
bool HalvesCoverTarget(const SetupTriangle& a, const SetupTriangle& b, std::uint32_t width, std::uint32_t height) {
  const SetupTriangle* halves[2] = {&a, &b};
  std::int64_t minX = a.edges[0].x;
  std::int64_t maxX = minX;
  std::int64_t minY = a.edges[0].y;
  std::int64_t maxY = minY;
  for (const SetupTriangle* t : halves) {
    for (const Edge& e : t->edges) {
      minX = e.x < minX ? e.x : minX;
      maxX = e.x > maxX ? e.x : maxX;
      minY = e.y < minY ? e.y : minY;
      maxY = e.y > maxY ? e.y : maxY;
    }
  }
  constexpr std::int64_t Centre = SubPixel / 2;
  if (!(minX < Centre && minY < Centre && maxX > std::int64_t{width} * SubPixel - Centre &&
        maxY > std::int64_t{height} * SubPixel - Centre)) {
    return false;
  }
  // Each half's vertices are three distinct corners (a set-up triangle has
  // an area); the corner each leaves out, numbered by bit 0 right and bit 1
  // bottom, must be opposite the other's for the halves to share a diagonal.
  int missing[2];
  for (int h = 0; h < 2; ++h) {
    unsigned corners = 0;
    for (const Edge& e : halves[h]->edges) {
      if ((e.x != minX && e.x != maxX) || (e.y != minY && e.y != maxY)) {
        return false;
      }
      corners |= 1u << ((e.x == maxX ? 1 : 0) | (e.y == maxY ? 2 : 0));
    }
    const unsigned left = ~corners & 0xFu;
    if (left == 0 || (left & (left - 1)) != 0) {
      return false;
    }
    missing[h] = left == 1 ? 0 : left == 2 ? 1 : left == 4 ? 2 : 3;
  }
  return (missing[0] ^ missing[1]) == 3;
}

}  // namespace

DrawPlan::DrawPlan(const DrawCall& call)
    : pixelProgram_(call.pixelProgram),
      sampler_(call.texture, call.sampler),
      merger_(call.target, call.blend, call.blendFactor),
      target_(call.target) {
  Build(call);
  if (call.targetRows != nullptr) {
    // Asked for only now, when the triangles tell whether the draw replaces
    // the target.
    target_.data = call.targetRows->Rows(coversTarget_);
    merger_ = OutputMerger(target_, call.blend, call.blendFactor);
    if (target_.data == nullptr) {
      triangles_.clear();
      coversTarget_ = false;
    }
  }
}

bool DrawPlan::Covers(const DrawCall& call, const SetupContext& context, std::uint64_t triangles,
                      std::uint64_t uncut) const {
  const bool opaque = !call.blend.blendEnable && (call.blend.renderTargetWriteMask & 0x0F) == 0x0F &&
                      WritesEveryCoveredPixel(call.pixelProgram);
  // Neither the viewport nor the scissor rectangle leaves a pixel out.
  const bool unclipped = context.clipLeft == 0 && context.clipTop == 0 &&
                         context.clipRight == static_cast<std::int64_t>(call.target.width) &&
                         context.clipBottom == static_cast<std::int64_t>(call.target.height);
  return opaque && unclipped && triangles == 2 && uncut == 2 && triangles_.size() == 2 &&
         HalvesCoverTarget(triangles_[0], triangles_[1], call.target.width, call.target.height);
}

void DrawPlan::Build(const DrawCall& call) {
  if (!call.hasVertexProgram || !call.hasPixelProgram || call.topology != TopologyTriangleList ||
      (call.target.data == nullptr && call.targetRows == nullptr) || !merger_.Writable() || !call.hasViewport ||
      (call.sampleMask & 1) == 0 || call.indices.data == nullptr ||
      (call.indices.format != Format::R32Uint && call.indices.format != Format::R16Uint)) {
    return;
  }
  SetupContext context;
  context.viewport = call.viewport;
  const Viewport& vp = call.viewport;
  if (!(vp.width > 0.0f && vp.height > 0.0f) || !std::isfinite(vp.topLeftX) || !std::isfinite(vp.topLeftY) ||
      !(vp.width <= 32768.0f && vp.height <= 32768.0f) || std::fabs(vp.topLeftX) > 32768.0f ||
      std::fabs(vp.topLeftY) > 32768.0f) {
    return;
  }
  // A pixel is drawn when its centre lies inside the viewport, the target and
  // (when enabled) the scissor rectangle.
  std::int64_t left = static_cast<std::int64_t>(std::ceil(vp.topLeftX - 0.5f));
  std::int64_t top = static_cast<std::int64_t>(std::ceil(vp.topLeftY - 0.5f));
  std::int64_t right = static_cast<std::int64_t>(std::ceil(vp.topLeftX + vp.width - 0.5f));
  std::int64_t bottom = static_cast<std::int64_t>(std::ceil(vp.topLeftY + vp.height - 0.5f));
  left = left < 0 ? 0 : left;
  top = top < 0 ? 0 : top;
  right = right > call.target.width ? call.target.width : right;
  bottom = bottom > call.target.height ? call.target.height : bottom;
  if (call.rasterizer.scissorEnable) {
    left = left < call.scissor.left ? call.scissor.left : left;
    top = top < call.scissor.top ? call.scissor.top : top;
    right = right > call.scissor.right ? call.scissor.right : right;
    bottom = bottom > call.scissor.bottom ? call.scissor.bottom : bottom;
  }
  if (left >= right || top >= bottom) {
    return;
  }
  context.clipLeft = static_cast<std::int32_t>(left);
  context.clipTop = static_cast<std::int32_t>(top);
  context.clipRight = static_cast<std::int32_t>(right);
  context.clipBottom = static_cast<std::int32_t>(bottom);
  context.cullMode = call.rasterizer.cullMode;
  context.frontCounterClockwise = call.rasterizer.frontCounterClockwise;
  context.pixelProgram = call.pixelProgram;
  context.inputs = PixelProgramInputs(call.pixelProgram);
  context.filter = call.sampler.filter;
  context.textureWidth = sampler_.Bound() ? sampler_.Width() : 0;
  context.textureHeight = sampler_.Bound() ? sampler_.Height() : 0;
  const int copyClass = sampler_.Bound() && !call.texture->cube ? CopyClass(call.texture->format) : 0;
  const bool texels8 = copyClass == 1 || copyClass == 2;
  // Wide texels take the direct path only when they are stored unchanged:
  // their conversion is then the whole work, which the general path would
  // do texel by texel with four filtered reads each.
  const bool wide = sampler_.Bound() && !call.texture->cube && WideKindOf(call.texture->format) != WideKind::None &&
                    merger_.Direct() == OutputMerger::DirectMerge::Store;
  context.directDraw = call.allowCopyPath && call.pixelProgram == QuorShaderPrograms::Program::PureTexture &&
                       (texels8 || wide) && merger_.Direct() != OutputMerger::DirectMerge::None;
  context.copyableDraw = call.allowCopyPath && call.pixelProgram == QuorShaderPrograms::Program::PureTexture && !call.blend.blendEnable &&
                         call.blend.renderTargetWriteMask == 0x0F && copyClass != 0 &&
                         copyClass == CopyClass(call.target.format);

  const EntityConstants constants = EntityConstants::Read(call.vsConstants, call.vsConstantsSize);
  // Triangles past the end of the index buffer read index 0 three times:
  // degenerate, so they are not even fetched.
  const std::uint64_t indexSize = call.indices.format == Format::R16Uint ? 2 : 4;
  const std::uint64_t available =
      call.indices.size > call.indices.offset ? (call.indices.size - call.indices.offset) / indexSize : 0;
  if (call.startIndex >= available) {
    return;
  }
  std::uint64_t triangles = call.indexCount / 3;
  const std::uint64_t reachable = (available - call.startIndex + 2) / 3;
  triangles = triangles < reachable ? triangles : reachable;
  triangles_.reserve(triangles);
  bounds_ = Rect{context.clipRight, context.clipBottom, context.clipLeft, context.clipTop};
  std::uint64_t uncut = 0;
  for (std::uint64_t tri = 0; tri < triangles; ++tri) {
    ShadedVertex corners[3];
    for (std::uint64_t k = 0; k < 3; ++k) {
      const std::uint64_t position = static_cast<std::uint64_t>(call.startIndex) + 3 * tri + k;
      const std::int64_t index = static_cast<std::int64_t>(ReadIndex(call.indices, position)) + call.baseVertex;
      RunVertexProgram(call.vertexProgram, constants, FetchVertex(call, index), corners[k]);
    }
    ShadedVertex polygon[MaxClippedVertices];
    const int count = ClipTriangle(corners, call.rasterizer.depthClipEnable, polygon);
    uncut += Uncut(corners, polygon, count) ? 1 : 0;
    for (int k = 1; k + 1 < count; ++k) {
      SetupTriangle setup;
      if (!SetUpTriangle(context, polygon[0], polygon[k], polygon[k + 1], setup)) {
        continue;
      }
      bounds_.left = setup.minX < bounds_.left ? setup.minX : bounds_.left;
      bounds_.top = setup.minY < bounds_.top ? setup.minY : bounds_.top;
      bounds_.right = setup.maxX + 1 > bounds_.right ? setup.maxX + 1 : bounds_.right;
      bounds_.bottom = setup.maxY + 1 > bounds_.bottom ? setup.maxY + 1 : bounds_.bottom;
      area_ += static_cast<std::uint64_t>(setup.maxX - setup.minX + 1) * static_cast<std::uint64_t>(setup.maxY - setup.minY + 1);
      triangles_.push_back(setup);
    }
  }
  coversTarget_ = Covers(call, context, triangles, uncut);
}

}  // namespace QuorD3D11::Raster
