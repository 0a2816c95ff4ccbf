// The shader blobs stored in the module, one vertex and one pixel blob per
// shader kind. On Windows they are shader-model 4.0 bytecode compiled from
// shaders/*.hlsl at build time; on Linux, the software device's program
// descriptors.
#pragma once

#include <cstddef>

#include "render/core/Shader.h"

namespace Quor {

struct ShaderBlob {
  const void* data = nullptr;
  std::size_t size = 0;
};

struct ShaderBlobPair {
  ShaderBlob vertex;
  ShaderBlob pixel;
};

// Empty blobs for a value outside the enum.
ShaderBlobPair ShaderBlobsFor(Shader kind) noexcept;

}  // namespace Quor
