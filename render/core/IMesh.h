// Vertex and index buffers made from the vectors given to createMesh.
#pragma once

#include <cstdint>

#include "render/core/IBase.h"

namespace Quor {

class IMesh : public IBase {
 public:
  using IBase::IBase;
  virtual ~IMesh() = default;
  // 0 for a mesh without indices, which draws nothing.
  virtual uint32_t indexCount() const = 0;
};

}  // namespace Quor
