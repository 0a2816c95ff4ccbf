#include "common/errors/ThrowStream.h"
#include "compositor/ICompositorClient.h"

namespace Quor {

// This build carries no compositor client yet: the plug-in goes on without
// one, exactly as when a client cannot be constructed.
std::unique_ptr<ICompositorClient> MakeCompositorClient() {
  ThrowStream("compositor client not available in this build").raise();
}

}  // namespace Quor
