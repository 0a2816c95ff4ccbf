// The records exchanged with the compositor client.
#pragma once

#include <cstdint>

#include "common/Pose.h"
#include "render/core/TextureDescriptors.h"

namespace Quor {

// The settings of a layer; the four flags go to the compositor unchanged.
struct CompositorLayerCreateInfo {
  int32_t clientType = 0;  // a CompositorClientType value: BASE 0, OVERLAY 65536, ...
  bool disableTimeWarp = false;
  bool disableBlending = false;
  bool disableFading = false;
  bool disableDistortion = false;
};

struct LayerResult {
  int32_t layerId = 0;
  int32_t idealWidth = 0;
  int32_t idealHeight = 0;
};

// An eye image's rectangle in texture coordinates of the host texture.
struct TextureBounds {
  float left = 0.0f;
  float top = 1.0f;
  float right = 1.0f;
  float bottom = 0.0f;
};

struct EyeSubmitInfo {
  const QuorPublic::CompositorTexture* texture = nullptr;  // null: no image for this eye
  TextureBounds bounds;
};

struct LayerSubmitInfo {
  int32_t layerId = -1;
  Pose pose{};
  EyeSubmitInfo left;
  EyeSubmitInfo right;
};

}  // namespace Quor
