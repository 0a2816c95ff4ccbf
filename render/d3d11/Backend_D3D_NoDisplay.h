// The Direct3D backend without a window: on the device of a host texture, or
// on a device of its own.
#pragma once

#include "render/core/AdapterId.h"
#include "render/core/TextureDescriptors.h"
#include "render/d3d11/Backend_D3D.h"

namespace Quor {

class Backend_D3D_NoDisplay : public Backend_D3D {
 public:
  // Adopts the device that made the host texture ("Null texture passed to
  // Backend_D3D_NoDisplay" for a null texture; the descriptor must be a
  // Direct3D 11 one).
  explicit Backend_D3D_NoDisplay(const QuorPublic::CompositorTexture& hostTexture);
  // A device of its own on the adapter with this id; on the default adapter
  // when no adapter has it.
  explicit Backend_D3D_NoDisplay(AdapterId adapter);
};

}  // namespace Quor
