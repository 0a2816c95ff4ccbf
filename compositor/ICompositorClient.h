// What the plug-in shell needs of the compositor client. The plug-in owns at
// most one; its construction starts the connection in the background.
#pragma once

#include <memory>

#include "common/errors/ErrorCode.h"
#include "compositor/CompositorTypes.h"

namespace Quor {

class ICompositorClient {
 public:
  virtual ~ICompositorClient() = default;

  // Script thread.
  virtual QuorPublic::ErrorCode CreateLayer(const CompositorLayerCreateInfo& settings, LayerResult* out) = 0;
  virtual bool isConnected() const = 0;

  // Render thread.
  virtual QuorPublic::ErrorCode submitGroup(const LayerSubmitInfo* infos, int count) = 0;
  virtual QuorPublic::ErrorCode WaitForRenderPose(Pose* out) = 0;
};

// Makes the compositor client; throws when it cannot be made, and the
// plug-in then goes on without one.
std::unique_ptr<ICompositorClient> MakeCompositorClient();

}  // namespace Quor
