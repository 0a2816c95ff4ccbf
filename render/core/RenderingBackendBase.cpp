/*
 * Wraps the hooks of the concrete backends in shared checks: one saved state at a time, no
 * exception out of fence creation, and no null description passed on.
 */
#include "render/core/RenderingBackendBase.h"

#include "common/errors/CurrentExceptionText.h"
#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"
#include "render/core/IFence.h"
#include "render/core/IRenderTexture.h"

namespace Quor {

void RenderingBackendBase::CacheState() {
  // A second save would overwrite the host state already held, so saves do not nest: each one
  // needs a restore before the next.
  if (hasSavedState()) ThrowStream("CacheState called with existing cache").raise();
  saveState();
}

void RenderingBackendBase::RestoreState() {
  if (!hasSavedState()) ThrowStream("RestoreState called with no cache").raise();
  restoreSavedState();
}

std::unique_ptr<IFence> RenderingBackendBase::createFence() {
  // Null is the caller's only sign of failure, so the result must be tested before use; the cause
  // goes to the log alone.
  try {
    return makeFence();
  } catch (...) {
    LogStream(LogLevel::Error, "Error creating GPU fence: ") << CurrentExceptionText();
    return nullptr;
  }
}

std::shared_ptr<IRenderTexture> RenderingBackendBase::openSharedRenderTexture(const SharedTextureInfo* info,
                                                                              SharedTextureAccess access) {
  if (info == nullptr) ThrowStream("null ptr of type SharedTextureInfo").raise();
  return openShared(*info, access);
}

}  // namespace Quor
